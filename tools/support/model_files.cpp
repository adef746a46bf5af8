/*
 * Decides which reader a model file goes to, by its name's ending or by its first bytes, and loads
 * it into a scene. FormatOf and FormatOfContent only classify. LoadModelFile then either hands
 * meshes to the scene's own readers or creates a skeleton before reading. That skeleton is
 * appended to FSkeleton, and FNumSkeletons is kept equal to the vector's size. The other helpers
 * serve messages and the checks a tool makes before and after loading.
 */
#include "tools/support/model_files.h"

#include <cstring>
#include <filesystem>
#include <fstream>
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
  // ".ms3d" has five characters, so it is tested with HasFileEnding rather than against the
  // four-character ending.
  if (HasFileEnding(fileName, ".ms3d")) return TModelFormat::MeshMS3D;
  if (ending == ".bvh") return TModelFormat::Skeleton;
  return TModelFormat::None;
}

TModelFormat FormatOfContent(const std::string& fileName) {
  char head[32] = {};
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return TModelFormat::None;
  in.read(head, sizeof head);
  // gcount gives how many bytes arrived, so for a file shorter than 32 bytes each mark is compared
  // only against what was read; head starts zeroed.
  const size_t got = static_cast<size_t>(in.gcount());
  const auto startsWith = [&](const char* mark, size_t length) {
    return got >= length && std::memcmp(head, mark, length) == 0;
  };
  // The mark, then a mesh count whose high half is zero: text never has the
  // NUL bytes, so a text file that happens to start "nsk" is not taken.
  if (startsWith("nsk", 3) && got >= 7 && head[5] == 0 && head[6] == 0)
    return TModelFormat::MeshBin;
  if (startsWith("// MilkShape 3D ASCII", 21)) return TModelFormat::MeshMSA;
  if (startsWith("MS3D000000", 10)) return TModelFormat::MeshMS3D;
  if (startsWith("HIERARCHY", 9)) return TModelFormat::Skeleton;
  // Only two bytes are compared, so any file that starts with them and matched no earlier mark is
  // taken as 3DS.
  if (startsWith("\x4D\x4D", 2)) return TModelFormat::Mesh3DS;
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
  // Errors go into ec rather than throwing. A path whose status cannot be read has no known
  // status, so exists is false and it is reported as no such file.
  if (!std::filesystem::exists(status)) return "no such file";
  if (std::filesystem::is_directory(status)) return "is a directory";
  if (!std::filesystem::is_regular_file(status))
    return "is not a regular file (a device, pipe or socket)";
  return {};
}

bool NothingRecognised(const TGLTall3DSMesh& scene) {
  // Checks the vectors, not FNumMeshes or the other counts, so a vector holding any entries, even
  // null ones, counts as recognised.
  return scene.FMesh.empty() && scene.FMaterial.empty() && scene.FSkeleton.empty();
}

void LoadModelFile(TGLTall3DSMesh& scene, const std::string& fileName) {
  const TModelFormat format = FormatOf(fileName);
  // An ending with no reader is a caller error rather than bad data, hence logic_error instead of
  // a reader's error.
  if (!CanLoad(format)) throw std::logic_error("LoadModelFile: no reader for " + fileName);
  if (format == TModelFormat::Skeleton) {
    LoadSkeletonFile(scene, fileName);
  } else {
    scene.LoadFromFile(fileName);
  }
}

void LoadModelFile(TGLTall3DSMesh& scene, const std::string& fileName, TModelFormat format) {
  // When the given format matches the name, the name-based path runs, which includes MilkShape's
  // skeleton reader. None with an unrecognised name ends at the logic_error there.
  if (format == FormatOf(fileName)) return LoadModelFile(scene, fileName);
  scene.FName = fileName;
  switch (format) {
    case TModelFormat::Mesh3DS:
      return scene.Load3DSFromFile(fileName);
    case TModelFormat::MeshMSA:
      return scene.LoadMSAFromFile(fileName);
    case TModelFormat::MeshBin:
      return scene.LoadBinFromFile(fileName);
    case TModelFormat::MeshMS3D:
      return scene.LoadMS3DFromFile(fileName);
    case TModelFormat::Skeleton: {
      auto* skeleton = new TGLSkeleton(&scene);
      scene.FSkeleton.push_back(skeleton);
      scene.FNumSkeletons = static_cast<int32_t>(scene.FSkeleton.size());
      // Unlike LoadSkeletonFile, this path names the skeleton itself and calls the BVH reader
      // directly, whatever the ending.
      skeleton->FName = fileName;
      return skeleton->LoadBVHFromFile(fileName);
    }
    case TModelFormat::None:
      break;
  }
  throw std::logic_error("LoadModelFile: no reader for " + fileName);
}
