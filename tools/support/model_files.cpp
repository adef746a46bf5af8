#include "tools/support/model_files.h"

#include <filesystem>
#include <stdexcept>

#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"

namespace {

// A skeleton file becomes one skeleton of the scene, appended before it is
// read so that a failed load still shows the bones read until then.
void LoadSkeletonFile(TGLTall3DSMesh& scene, const std::string& fileName) {
  auto* skeleton = new TGLSkeleton(&scene);
  scene.FSkeleton.push_back(skeleton);
  scene.FNumSkeletons = static_cast<int32_t>(scene.FSkeleton.size());
  skeleton->LoadFromFile(fileName);
}

}  // namespace

TModelFormat FormatOf(const std::string& fileName) {
  if (fileName.size() < 4) return TModelFormat::None;
  const std::string ending = FileEnding(fileName);
  if (ending == ".3ds") return TModelFormat::Mesh3DS;
  if (ending == ".txt") return TModelFormat::MeshMSA;
  if (ending == ".bin") return TModelFormat::MeshBin;
  if (HasFileEnding(fileName, ".ms3d")) return TModelFormat::MeshMS3D;
  if (ending == ".bvh") return TModelFormat::Skeleton;
  return TModelFormat::None;
}

const char* FormatName(TModelFormat format) {
  switch (format) {
    case TModelFormat::Mesh3DS:
      return "3ds";
    case TModelFormat::MeshMSA:
      return "msa";
    case TModelFormat::MeshBin:
      return "bin";
    case TModelFormat::MeshMS3D:
      return "ms3d";
    case TModelFormat::Skeleton:
      return "bvh";
    case TModelFormat::None:
      break;
  }
  return "";
}

bool CanLoad(TModelFormat format) {
  switch (format) {
    case TModelFormat::Mesh3DS:
    case TModelFormat::MeshMSA:
    case TModelFormat::MeshBin:
    case TModelFormat::MeshMS3D:
    case TModelFormat::Skeleton:
      return true;
    case TModelFormat::None:
      break;
  }
  return false;
}

std::string ReadableEndings() {
  return ".3ds, .txt, .bin, .ms3d, .bvh";
}

std::string InputFileProblem(const std::string& fileName) {
  std::error_code ec;
  const auto status = std::filesystem::status(fileName, ec);
  if (!std::filesystem::exists(status)) return "no such file";
  if (std::filesystem::is_directory(status)) return "is a directory";
  if (!std::filesystem::is_regular_file(status))
    return "is not a regular file (a device, pipe or socket)";
  return {};
}

bool NothingRecognised(const TGLTall3DSMesh& scene) {
  return scene.FMesh.empty() && scene.FMaterial.empty() && scene.FSkeleton.empty();
}

void LoadModelFile(TGLTall3DSMesh& scene, const std::string& fileName) {
  const TModelFormat format = FormatOf(fileName);
  if (!CanLoad(format)) throw std::logic_error("LoadModelFile: no reader for " + fileName);
  if (format == TModelFormat::Skeleton) {
    LoadSkeletonFile(scene, fileName);
  } else {
    scene.LoadFromFile(fileName);
  }
}
