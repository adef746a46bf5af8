// What the export fuzz target loads from its bytes, shared with the test that
// exports its seeds: the reader is picked by what the bytes begin with, so
// the seeds of every reader's own target are seeds of this one too.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

// Loads the bytes into the scene: a 3DS main chunk ("MM"), a .bin file
// ("nsk"), a MilkShape 3D binary file ("MS3D000000"), a BVH file (HIERARCHY among its first bytes, in any case) into a
// new skeleton of the scene, anything else as MilkShape 3D ASCII. Errors of
// the readers propagate; the scene keeps what was built.
inline void LoadExportInput(TGLTall3DSMesh& scene, std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("MM")) return scene.Load3DSFromBytes(bytes);
  if (text.starts_with("nsk")) return scene.LoadBinFromBytes(bytes);
  if (text.starts_with("MS3D000000")) return scene.LoadMS3DFromBytes(bytes);
  std::string head(text.substr(0, 64));
  for (char& c : head) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (head.find("HIERARCHY") != head.npos) {
    auto* skeleton = new TGLSkeleton(&scene);
    scene.FSkeleton.push_back(skeleton);
    scene.FNumSkeletons = static_cast<int32_t>(scene.FSkeleton.size());
    return skeleton->LoadBVHFromBytes(bytes);
  }
  scene.LoadMSAFromBytes(bytes);
}
