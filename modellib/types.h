// Plain value records shared by the whole model library.
#pragma once

#include <cstdint>

struct T3DPoint {
  float X = 0, Y = 0, Z = 0;
  bool operator==(const T3DPoint&) const = default;
};

struct TGLMap {
  float TU = 0, TV = 0;
  bool operator==(const TGLMap&) const = default;
};

struct TGLColor {
  float Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

// A float colour exactly as a 3DS colour chunk stores it.
struct T3DSColor {
  float R = 0, G = 0, B = 0;
};

// A 24-bit colour exactly as a 3DS colour chunk stores it.
struct RGB {
  uint8_t R = 0, G = 0, B = 0;
};

// Header of every 3DS chunk: identifier, then the chunk's total length
// including these six bytes; little-endian, no gap.
#pragma pack(push, 1)
struct TChunkHdr {
  uint16_t ChunkID = 0;
  uint32_t ChunkLe = 0;
};
#pragma pack(pop)
static_assert(sizeof(TChunkHdr) == 6);

typedef float TMatrix[4][4];

// Up to four bones a vertex follows, each with its share of the motion: the
// shares of the bones named (Bone >= 0) are positive and add up to 1; unused
// entries hold Bone -1 and Weight 0. Entry 0 is the vertex's own bone
// (FBoneID) whenever that bone has a share.
struct TVertexWeights {
  int32_t Bone[4] = {-1, -1, -1, -1};
  float Weight[4] = {0, 0, 0, 0};
  bool operator==(const TVertexWeights&) const = default;
};

// A key frame of a bone track (translation or rotation).
struct TKeyFrame {
  int32_t Time = 0;    // frame number
  T3DPoint Value;      // library units: model units, or radians
  T3DPoint BVH_Value;  // as read from a BVH file: file units, or degrees
  // The exact frame is Time + FrameFraction: a key a file places between whole
  // frames keeps its time (poses, playback and export use the exact frame),
  // while Time stays the whole frame nearest to it.
  float FrameFraction = 0;
};
