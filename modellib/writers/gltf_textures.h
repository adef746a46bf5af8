// The texture images glTF export carries: found by the texture rules, checked
// by decoding, PNG and JPEG kept as they are and every other format turned
// into PNG (the only two formats glTF allows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TGLTall3DSMesh;

struct TGltfImage {
  // A file name for the image beside a .gltf (UTF-8): the found file's name,
  // ending ".png" for a converted one, made unique among the scene's images.
  std::string Name;
  std::string MimeType;  // "image/png" or "image/jpeg"
  std::vector<uint8_t> Bytes;
};

struct TGltfImages {
  // Per entry of the scene's FMaterial: its image in Images, or -1 (no
  // texture map, or none usable).
  std::vector<int> OfMaterial;
  std::vector<TGltfImage> Images;
};

// Every textured material's image, looked for from ModelFile's folder and then
// SearchPath; materials naming the same file share one image. What is not
// found or does not decode adds a warning to Warnings and leaves its material
// untextured.
TGltfImages GltfImages(const TGLTall3DSMesh& Scene, const std::string& ModelFile,
                       const std::vector<std::string>& SearchPath,
                       std::vector<std::string>& Warnings);
