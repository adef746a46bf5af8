// Identifiers of the 3DS chunks the reader knows, by their traditional names.
// Shared by the reader, the sample-model generator and the tests' chunk writer.
#pragma once

#include <cstdint>

// Chunks the reader acts on.
inline constexpr uint16_t VERS3DS = 0x0002;
inline constexpr uint16_t MAT_COLOR = 0x0010;    // 3 floats
inline constexpr uint16_t MAT_COLOR24 = 0x0011;  // 3 bytes
inline constexpr uint16_t MASTER_SCALE = 0x0100;
inline constexpr uint16_t EDIT3DS = 0x3D3D;
inline constexpr uint16_t EDIT_OBJECT = 0x4000;
inline constexpr uint16_t OBJ_TRIMESH = 0x4100;
inline constexpr uint16_t TRI_VERTEXL = 0x4110;
inline constexpr uint16_t TRI_FACEL1 = 0x4120;
inline constexpr uint16_t TRI_MATERIAL = 0x4130;
inline constexpr uint16_t TRI_MAPPINGCOORDS = 0x4140;
inline constexpr uint16_t TRI_SMOOTH = 0x4150;
inline constexpr uint16_t TRI_MATRIX = 0x4160;
inline constexpr uint16_t OBJ_LIGHT = 0x4600;
inline constexpr uint16_t OBJ_CAMERA = 0x4700;
inline constexpr uint16_t MAIN3DS = 0x4D4D;
inline constexpr uint16_t MAT_MATNAME = 0xA000;
inline constexpr uint16_t MAT_AMBIENT = 0xA010;
inline constexpr uint16_t MAT_DIFFUSE = 0xA020;
inline constexpr uint16_t MAT_SPECULAR = 0xA030;
inline constexpr uint16_t MAT_TRANSPARENCY = 0xA050;
inline constexpr uint16_t MAT_TWO_SIDE = 0xA081;
inline constexpr uint16_t MAT_TEXTURE = 0xA200;
inline constexpr uint16_t MAT_BUMPMAP = 0xA230;
inline constexpr uint16_t MAT_MAPFILE = 0xA300;
inline constexpr uint16_t MAT_VSCALE = 0xA354;
inline constexpr uint16_t MAT_USCALE = 0xA356;
inline constexpr uint16_t MAT_UOFF = 0xA358;
inline constexpr uint16_t MAT_VOFF = 0xA35A;
inline constexpr uint16_t MAT_TEXROT = 0xA35C;
inline constexpr uint16_t MAT_MATRIAL = 0xAFFF;
inline constexpr uint16_t KEYF3DS = 0xB000;
inline constexpr uint16_t KEYF_OBJDES = 0xB002;
inline constexpr uint16_t KEYF_OBJPIVOT = 0xB013;

// Percentage sub-chunks inside MAT_TRANSPARENCY and MAT_BUMPMAP.
inline constexpr uint16_t INT_PERCENTAGE = 0x0030;    // 16-bit integer
inline constexpr uint16_t FLOAT_PERCENTAGE = 0x0031;  // 32-bit float

// Declared for completeness; the reader skips them like any other chunk.
inline constexpr uint16_t OBJ_HIDDEN = 0x4010;
inline constexpr uint16_t OBJ_VERINFO = 0x3D3E;
inline constexpr uint16_t KEYF_OBJHIERARCH = 0xB010;

// The file version the reader is written for; other versions load the same way.
inline constexpr int32_t OVersion = 3;
