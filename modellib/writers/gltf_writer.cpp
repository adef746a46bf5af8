#include "modellib/writers/gltf_writer.h"

#include <fcntl.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "modellib/errors.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"

namespace {

// Byte strings are Windows-1252; glTF's JSON is UTF-8.
std::string Utf8(std::string_view text) { return Windows1252ToUtf8(text); }

// A texture file name as a relative URI reference.
std::string ImageUri(const std::string& fileName) {
  std::string path = Utf8(fileName);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.erase(0, 2);
  const size_t start = path.find_first_not_of('/');
  path.erase(0, start == std::string::npos ? path.size() : start);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (char ch : path) {
    const auto b = static_cast<uint8_t>(ch);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       std::strchr("-._~/!$&'()*+,;=@", ch) != nullptr;
    if (plain && b != 0) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 15];
    }
  }
  return uri;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

double Clamp01(double v) {
  return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

TVec3d Vec(const T3DPoint& p) {
  return {p.X, p.Y, p.Z};
}

TVec3d Sub(const TVec3d& a, const TVec3d& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

TVec3d Cross(const TVec3d& a, const TVec3d& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// The unit vector along v; false when v has no usable direction.
bool Unit(TVec3d v, TVec3d* out) {
  const double n = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  if (!std::isfinite(n) || n < 1e-12) return false;
  *out = {v.X / n, v.Y / n, v.Z / n};
  return true;
}

double Finite(double v) {
  return std::isfinite(v) ? v : 0;
}

class TGltfBuilder {
 public:
  TGltfBuilder(const TGLTall3DSMesh& scene, const TGltfOptions& options)
      : FScene(scene), FOptions(options), FMirrored(scene.FType == Mesh3DS) {
    FModel.asset.version = "2.0";
    FModel.asset.generator = "cristallo modellib";
    FModel.buffers.emplace_back();
    FModel.scenes.emplace_back();
    FModel.defaultScene = 0;
  }

  tinygltf::Model Build() {
    for (size_t i = 0; i < FScene.FMaterial.size(); ++i) {
      if (static_cast<int64_t>(i) < FScene.FNumMaterials && FScene.FMaterial[i]) MaterialOf(i);
    }
    const TGLSkeleton* skinSkeleton = SkinSkeleton(FScene);
    ScanBindings(skinSkeleton);
    for (const TGLSkeleton* skeleton : FScene.FSkeleton) {
      if (skeleton) AddSkeleton(*skeleton);
    }
    const size_t meshes =
        std::min(FScene.FMesh.size(), static_cast<size_t>(std::max(FScene.FNumMeshes, 0)));
    for (size_t i = 0; i < meshes; ++i) {
      if (FScene.FMesh[i]) AddMesh(*FScene.FMesh[i], skinSkeleton);
    }
    FinishSkin();
    // Meshes first in the scene's list, then the skeletons' roots.
    std::vector<int>& roots = FModel.scenes[0].nodes;
    roots.insert(roots.begin(), FMeshNodes.begin(), FMeshNodes.end());
    if (FModel.buffers[0].data.empty()) FModel.buffers.clear();
    return std::move(FModel);
  }

 private:
  // ---- buffer, views and accessors

  int AddView(const void* bytes, size_t size, int target) {
    std::vector<unsigned char>& data = FModel.buffers[0].data;
    data.resize((data.size() + 3) / 4 * 4, 0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = size;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), p, p + size);
    FModel.bufferViews.push_back(view);
    return static_cast<int>(FModel.bufferViews.size() - 1);
  }

  template <typename T>
  int AddAccessor(const std::vector<T>& values, int componentType, int type, size_t components,
                  int target, bool bounds) {
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(values.data(), values.size() * sizeof(T), target);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = values.size() / components;
    if (bounds && accessor.count > 0) {
      accessor.minValues.assign(components, std::numeric_limits<double>::infinity());
      accessor.maxValues.assign(components, -std::numeric_limits<double>::infinity());
      for (size_t k = 0; k < values.size(); ++k) {
        const double v = static_cast<double>(values[k]);
        accessor.minValues[k % components] = std::min(accessor.minValues[k % components], v);
        accessor.maxValues[k % components] = std::max(accessor.maxValues[k % components], v);
      }
    }
    FModel.accessors.push_back(accessor);
    return static_cast<int>(FModel.accessors.size() - 1);
  }

  int AddFloats(const std::vector<float>& values, int type, size_t components, bool bounds,
                int target = TINYGLTF_TARGET_ARRAY_BUFFER) {
    return AddAccessor(values, TINYGLTF_COMPONENT_TYPE_FLOAT, type, components, target, bounds);
  }

  // ---- materials

  int MaterialOf(size_t index) {
    auto it = FMaterials.find(index);
    if (it != FMaterials.end()) return it->second;
    const TGL3DSMaterial& m = *FScene.FMaterial[index];
    tinygltf::Material material;
    material.name = Utf8(m.FName);
    const double alpha = std::isnan(m.FTransparency) ? 1.0 : Clamp01(m.FTransparency);
    material.pbrMetallicRoughness.baseColorFactor = {Clamp01(m.FDifR), Clamp01(m.FDifG),
                                                     Clamp01(m.FDifB), alpha};
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 1;
    if (alpha < 1) material.alphaMode = "BLEND";
    material.doubleSided = m.FTwoSided;
    if (m.FHasTextureMap && !m.FFileName.empty()) {
      material.pbrMetallicRoughness.baseColorTexture.index = TextureOf(m.FFileName);
      material.pbrMetallicRoughness.baseColorTexture.texCoord = 0;
    }
    FModel.materials.push_back(material);
    const int result = static_cast<int>(FModel.materials.size() - 1);
    FMaterials.emplace(index, result);
    return result;
  }

  int TextureOf(const std::string& fileName) {
    auto it = FTextures.find(fileName);
    if (it != FTextures.end()) return it->second;
    tinygltf::Image image;
    image.name = Utf8(fileName);
    image.uri = ImageUri(fileName);
    FModel.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(FModel.images.size() - 1);
    FModel.textures.push_back(texture);
    const int result = static_cast<int>(FModel.textures.size() - 1);
    FTextures.emplace(fileName, result);
    return result;
  }

  bool Textured(int material) const {
    return material >= 0 &&
           FModel.materials[static_cast<size_t>(material)].pbrMetallicRoughness.baseColorTexture.index >= 0;
  }

  // ---- meshes

  TVec3d Out(const TVec3d& v) const { return FMirrored ? TVec3d{v.X, v.Y, -v.Z} : v; }

  // The normal of one face corner, in the written axes.
  TVec3d CornerNormal(const TGL3DSMesh& mesh, size_t face, size_t corner, uint16_t vertex,
                      const TVec3d& geometric) const {
    const T3DPoint* n = nullptr;
    if (FMirrored) {
      if (face < mesh.FaceNormal.size()) n = &mesh.FaceNormal[face];
    } else if (corner < mesh.FNormalIndices.size()) {
      const uint16_t k = mesh.FNormalIndices[corner];
      if (k < mesh.FVNormal.size()) n = &mesh.FVNormal[k];
    } else if (vertex < mesh.FVNormal.size()) {
      n = &mesh.FVNormal[vertex];
    }
    TVec3d unit;
    if (n && Unit(Out(Vec(*n)), &unit)) return unit;
    return geometric;
  }

  void AddMesh(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton) {
    const std::vector<T3DPoint> positions = ModelSpaceVertices(FScene, mesh);
    const size_t vertexCount =
        std::min(positions.size(), static_cast<size_t>(std::max(mesh.FNumVertex, 0)));
    const size_t faceCount =
        std::min(mesh.FIndices.size(), static_cast<size_t>(std::max(mesh.FNumIndices, 0))) / 3;

    // Whole faces, grouped by material in order of first use.
    std::vector<int> groupMaterial;
    std::vector<std::vector<size_t>> groupFaces;
    std::map<int, size_t> groupOf;
    for (size_t f = 0; f < faceCount; ++f) {
      const uint16_t* k = &mesh.FIndices[3 * f];
      if (k[0] >= vertexCount || k[1] >= vertexCount || k[2] >= vertexCount) continue;
      int material = -1;
      if (f < mesh.FMatID.size() && FScene.HasMaterial(mesh.FMatID[f]))
        material = MaterialOf(mesh.FMatID[f]);
      auto [it, added] = groupOf.try_emplace(material, groupFaces.size());
      if (added) {
        groupMaterial.push_back(material);
        groupFaces.emplace_back();
      }
      groupFaces[it->second].push_back(f);
    }
    if (groupFaces.empty()) return;

    bool skinned = false;
    for (size_t j = 0; j < vertexCount && !skinned; ++j) {
      int32_t b;
      skinned = BoundBone(mesh, skeleton, j, &b);
    }
    const bool hasMapping = mesh.FMapping.size() >= vertexCount;

    tinygltf::Mesh out;
    out.name = Utf8(mesh.FName);
    for (size_t g = 0; g < groupFaces.size(); ++g) {
      const bool mapped = hasMapping || Textured(groupMaterial[g]);
      std::vector<float> pos, nor, uv, weights;
      std::vector<uint16_t> joints;
      std::vector<uint32_t> indices;
      // One vertex per distinct pair of source vertex and normal.
      std::map<std::tuple<uint16_t, float, float, float>, uint32_t> made;
      for (size_t f : groupFaces[g]) {
        const uint16_t* k = &mesh.FIndices[3 * f];
        TVec3d corners[3];
        for (int c = 0; c < 3; ++c) corners[c] = Out(Vec(positions[k[c]]));
        // glTF's front faces turn counter-clockwise; so do those written.
        TVec3d geometric{0, 0, 1};
        Unit(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])), &geometric);
        for (int c = 0; c < 3; ++c) {
          const TVec3d n = CornerNormal(mesh, f, 3 * f + c, k[c], geometric);
          const auto key = std::make_tuple(k[c], static_cast<float>(n.X), static_cast<float>(n.Y),
                                           static_cast<float>(n.Z));
          auto [it, added] = made.try_emplace(key, static_cast<uint32_t>(made.size()));
          indices.push_back(it->second);
          if (!added) continue;
          const TVec3d& p = corners[c];
          pos.insert(pos.end(), {static_cast<float>(Finite(p.X)), static_cast<float>(Finite(p.Y)),
                                 static_cast<float>(Finite(p.Z))});
          nor.insert(nor.end(), {std::get<1>(key), std::get<2>(key), std::get<3>(key)});
          if (mapped) {
            const TGLMap m = k[c] < mesh.FMapping.size() ? mesh.FMapping[k[c]] : TGLMap{};
            uv.insert(uv.end(), {static_cast<float>(Finite(m.TU)),
                                 static_cast<float>(Finite(1.0 - static_cast<double>(m.TV)))});
          }
          if (skinned) AppendJointsAndWeights(mesh, skeleton, k[c], joints, weights);
        }
      }
      tinygltf::Primitive primitive;
      primitive.mode = TINYGLTF_MODE_TRIANGLES;
      primitive.material = groupMaterial[g];
      primitive.attributes["POSITION"] = AddFloats(pos, TINYGLTF_TYPE_VEC3, 3, true);
      primitive.attributes["NORMAL"] = AddFloats(nor, TINYGLTF_TYPE_VEC3, 3, false);
      if (mapped) primitive.attributes["TEXCOORD_0"] = AddFloats(uv, TINYGLTF_TYPE_VEC2, 2, false);
      if (skinned) {
        primitive.attributes["JOINTS_0"] =
            AddAccessor(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, 4,
                        TINYGLTF_TARGET_ARRAY_BUFFER, false);
        primitive.attributes["WEIGHTS_0"] = AddFloats(weights, TINYGLTF_TYPE_VEC4, 4, false);
      }
      // 65535 would be the primitive restart value of 16-bit indices.
      if (made.size() < 65535) {
        const std::vector<uint16_t> narrow(indices.begin(), indices.end());
        primitive.indices = AddAccessor(narrow, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                        TINYGLTF_TYPE_SCALAR, 1,
                                        TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, false);
      } else {
        primitive.indices =
            AddAccessor(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, 1,
                        TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, false);
      }
      out.primitives.push_back(primitive);
    }
    FModel.meshes.push_back(out);

    tinygltf::Node node;
    node.name = out.name;
    node.mesh = static_cast<int>(FModel.meshes.size() - 1);
    if (skinned) node.skin = SkinOf(*skeleton);
    FModel.nodes.push_back(node);
    FMeshNodes.push_back(static_cast<int>(FModel.nodes.size() - 1));
  }

  // ---- skeletons

  void AddSkeleton(const TGLSkeleton& skeleton) {
    const std::vector<int32_t> parents = BoneParents(skeleton);
    std::vector<int> nodeOf(skeleton.FBone.size(), -1);
    std::vector<TBoneMotion> motions(skeleton.FBone.size());
    for (size_t i = 0; i < skeleton.FBone.size(); ++i) {
      const TGL3DSBone* bone = skeleton.FBone[i];
      if (!bone) continue;
      motions[i] = BoneMotion(skeleton, *bone);
      tinygltf::Node node;
      node.name = Utf8(bone->FName);
      const TBoneTransform& bind = motions[i].Bind;
      node.translation = {Finite(bind.Translation.X), Finite(bind.Translation.Y),
                          Finite(bind.Translation.Z)};
      node.rotation = {bind.Rotation.X, bind.Rotation.Y, bind.Rotation.Z, bind.Rotation.W};
      FModel.nodes.push_back(node);
      nodeOf[i] = static_cast<int>(FModel.nodes.size() - 1);
    }
    std::vector<int> roots;
    for (size_t i = 0; i < skeleton.FBone.size(); ++i) {
      if (nodeOf[i] < 0) continue;
      if (parents[i] >= 0 && nodeOf[static_cast<size_t>(parents[i])] >= 0) {
        FModel.nodes[static_cast<size_t>(nodeOf[static_cast<size_t>(parents[i])])]
            .children.push_back(nodeOf[i]);
      } else {
        roots.push_back(nodeOf[i]);
      }
    }
    const bool skin = &skeleton == SkinSkeleton(FScene) && FAnySkinned;
    // A skin's joints need one common root: several root bones, or the extra
    // joint of unbound vertices, go under a node of their own that never
    // moves.
    if (skin && (roots.size() > 1 || FNeedsUnbound)) {
      tinygltf::Node holder;
      holder.name = "skeleton";
      holder.children = roots;
      if (FNeedsUnbound) {
        tinygltf::Node unbound;
        unbound.name = "unbound";
        FModel.nodes.push_back(unbound);
        FUnboundNode = static_cast<int>(FModel.nodes.size() - 1);
        holder.children.push_back(FUnboundNode);
      }
      FModel.nodes.push_back(holder);
      roots = {static_cast<int>(FModel.nodes.size() - 1)};
    }
    FModel.scenes[0].nodes.insert(FModel.scenes[0].nodes.end(), roots.begin(), roots.end());
    if (skin) {
      FSkinSkeletonNodes = nodeOf;
      FJointOf.assign(nodeOf.size(), 0);
      uint16_t joint = 0;
      for (size_t i = 0; i < nodeOf.size(); ++i) {
        if (nodeOf[i] >= 0) FJointOf[i] = joint++;
      }
    }
    AddAnimation(skeleton, motions, nodeOf);
  }

  void AddAnimation(const TGLSkeleton& skeleton, const std::vector<TBoneMotion>& motions,
                    const std::vector<int>& nodeOf) {
    double first = 0, last = 0;
    if (!KeyFrameRange(skeleton, &first, &last)) return;
    // A MilkShape skeleton keeps its file's frame rate when the file has one (.ms3d).
    double seconds = skeleton.FBVHKeys || skeleton.FFrameTime > 0
                         ? skeleton.FFrameTime
                         : 1.0 / FOptions.MilkShapeFramesPerSecond;
    if (!(seconds > 0) || !std::isfinite(seconds)) seconds = FOptions.DefaultFrameTime;
    const double origin = std::min(1.0, first);

    tinygltf::Animation animation;
    animation.name = Utf8(BaseName(skeleton.FName));
    std::map<std::vector<float>, int> inputs;  // shared key times
    auto channel = [&](int node, const char* path, const std::vector<float>& times,
                       const std::vector<float>& values, int type, size_t components) {
      auto it = inputs.find(times);
      if (it == inputs.end())
        it = inputs.emplace(times, AddFloats(times, TINYGLTF_TYPE_SCALAR, 1, true, 0)).first;
      tinygltf::AnimationSampler sampler;
      sampler.input = it->second;
      sampler.output = AddFloats(values, type, components, false, 0);
      sampler.interpolation = "LINEAR";
      animation.samplers.push_back(sampler);
      tinygltf::AnimationChannel c;
      c.sampler = static_cast<int>(animation.samplers.size() - 1);
      c.target_node = node;
      c.target_path = path;
      animation.channels.push_back(c);
    };
    // Key times as floats must rise strictly; a key that would not (frames
    // closer than a float can tell apart) is left out.
    auto time = [&](double frame) { return static_cast<float>((frame - origin) * seconds); };
    for (size_t i = 0; i < motions.size(); ++i) {
      if (nodeOf[i] < 0) continue;
      std::vector<float> times, values;
      for (const TTranslationKey& key : motions[i].Translation) {
        if (!times.empty() && !(time(key.Frame) > times.back())) continue;
        times.push_back(time(key.Frame));
        values.insert(values.end(), {static_cast<float>(Finite(key.Value.X)),
                                     static_cast<float>(Finite(key.Value.Y)),
                                     static_cast<float>(Finite(key.Value.Z))});
      }
      if (!times.empty()) channel(nodeOf[i], "translation", times, values, TINYGLTF_TYPE_VEC3, 3);
      times.clear();
      values.clear();
      for (const TRotationKey& key : motions[i].Rotation) {
        if (!times.empty() && !(time(key.Frame) > times.back())) continue;
        times.push_back(time(key.Frame));
        values.insert(values.end(),
                      {static_cast<float>(key.Value.X), static_cast<float>(key.Value.Y),
                       static_cast<float>(key.Value.Z), static_cast<float>(key.Value.W)});
      }
      if (!times.empty()) channel(nodeOf[i], "rotation", times, values, TINYGLTF_TYPE_VEC4, 4);
    }
    if (!animation.channels.empty()) FModel.animations.push_back(animation);
  }

  // Whether any mesh is skinned, and whether one of those has vertices bound
  // to no bone as well.
  void ScanBindings(const TGLSkeleton* skeleton) {
    const size_t meshes =
        std::min(FScene.FMesh.size(), static_cast<size_t>(std::max(FScene.FNumMeshes, 0)));
    for (size_t i = 0; i < meshes; ++i) {
      const TGL3DSMesh* mesh = FScene.FMesh[i];
      if (!mesh) continue;
      bool bound = false, unbound = false;
      const size_t vertices = std::min(mesh->FVertex.size(), static_cast<size_t>(std::max(mesh->FNumVertex, 0)));
      for (size_t j = 0; j < vertices; ++j) {
        int32_t b;
        (BoundBone(*mesh, skeleton, j, &b) ? bound : unbound) = true;
      }
      FAnySkinned |= bound;
      FNeedsUnbound |= bound && unbound;
    }
  }

  // JOINTS_0 and WEIGHTS_0 of one vertex of a skinned mesh: the bones the
  // vertex follows with their shares (up to four, VertexInfluences), or the
  // unbound joint alone for a vertex bound to no bone.
  void AppendJointsAndWeights(const TGL3DSMesh& mesh, const TGLSkeleton* skeleton, size_t vertex,
                              std::vector<uint16_t>& joints, std::vector<float>& weights) const {
    int32_t bones[4];
    float shares[4];
    const int n = VertexInfluences(mesh, skeleton, vertex, bones, shares);
    if (n == 0) {
      joints.insert(joints.end(), {static_cast<uint16_t>(UnboundJoint()), 0, 0, 0});
      weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      return;
    }
    for (int i = 0; i < 4; ++i) {
      joints.push_back(i < n ? FJointOf[static_cast<size_t>(bones[i])] : 0);
      weights.push_back(i < n ? shares[i] : 0.0f);
    }
  }

  int UnboundJoint() const {
    int joint = 0;
    for (int n : FSkinSkeletonNodes) joint += n >= 0 ? 1 : 0;
    return joint;
  }

  // The skin of the skinning set-up's skeleton, made once every mesh is
  // known (the extra joint may come with any of them).
  int SkinOf(const TGLSkeleton& skeleton) {
    if (FSkin < 0) {
      FModel.skins.emplace_back();
      FSkin = static_cast<int>(FModel.skins.size() - 1);
      FSkinBind = BindPose(skeleton);
    }
    return FSkin;
  }

  // Fills the skin's joints and inverse bind matrices; after every mesh.
  void FinishSkin() {
    if (FSkin < 0) return;
    tinygltf::Skin& skin = FModel.skins[static_cast<size_t>(FSkin)];
    std::vector<float> inverse;
    auto push = [&](const CLSMatrix* m) {
      if (!m) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        inverse.insert(inverse.end(), identity, identity + 16);
        return;
      }
      // Rigid inverse: transpose of the rotation, rotated negative translation.
      const float* a = m->m_Matrix;
      float r[16] = {a[0], a[4], a[8], 0, a[1], a[5], a[9], 0, a[2], a[6], a[10], 0, 0, 0, 0, 1};
      for (int row = 0; row < 3; ++row) {
        r[12 + row] = static_cast<float>(
            -(static_cast<double>(r[row]) * a[12] + static_cast<double>(r[4 + row]) * a[13] +
              static_cast<double>(r[8 + row]) * a[14]));
      }
      inverse.insert(inverse.end(), r, r + 16);
    };
    for (size_t i = 0; i < FSkinSkeletonNodes.size(); ++i) {
      if (FSkinSkeletonNodes[i] < 0) continue;
      skin.joints.push_back(FSkinSkeletonNodes[i]);
      push(&FSkinBind[i]);
    }
    if (FUnboundNode >= 0) {
      skin.joints.push_back(FUnboundNode);
      push(nullptr);
    }
    skin.inverseBindMatrices = AddFloats(inverse, TINYGLTF_TYPE_MAT4, 16, false, 0);
  }

  const TGLTall3DSMesh& FScene;
  const TGltfOptions& FOptions;
  const bool FMirrored;
  tinygltf::Model FModel;
  std::map<size_t, int> FMaterials;
  std::map<std::string, int> FTextures;
  std::vector<int> FMeshNodes;
  std::vector<int> FSkinSkeletonNodes;  // node of each bone of the skin skeleton, -1 for none
  std::vector<uint16_t> FJointOf;       // joint of each such bone
  std::vector<CLSMatrix> FSkinBind;
  int FSkin = -1;
  int FUnboundNode = -1;
  bool FAnySkinned = false;
  bool FNeedsUnbound = false;
};

// Images are referenced by their URI, never written or embedded.
bool KeepImageUri(const std::string*, const std::string*, const tinygltf::Image*, bool,
                  std::string*, void*) {
  return false;
}

}  // namespace

std::string SaveGltfToBytes(const TGLTall3DSMesh& scene, const TGltfOptions& options) {
  tinygltf::Model model;
  {
    TGltfBuilder builder(scene, options);
    model = builder.Build();
  }
  std::ostringstream out;
  tinygltf::TinyGLTF gltf;
  gltf.SetImageWriter(KeepImageUri, nullptr);
  if (!gltf.WriteGltfSceneToStream(&model, out, /*prettyPrint=*/!options.Binary,
                                   /*writeBinary=*/options.Binary))
    throw ModelError("StreamWriteError", "Stream write error");
  return std::move(out).str();
}

void SaveGltfToFile(const TGLTall3DSMesh& scene, const std::string& fileName,
                    const TGltfOptions& options) {
  const std::string bytes = SaveGltfToBytes(scene, options);
  const std::string quoted = "\"" + fileName + "\"";
  if (fileName.empty() || fileName.find('\0') != std::string::npos)
    throw ModelError("FileCreateError", "Unable to create file " + quoted);
  const std::string temporary = fileName + ".partial";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kFileOpenFlags, 0666);
  if (fd < 0) throw ModelError("FileCreateError", "Unable to create file " + quoted);
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  // std::filesystem's rename replaces an existing file on Windows too, where
  // std::rename refuses.
  std::error_code renamed;
  if (ok) std::filesystem::rename(temporary, fileName, renamed);
  if (renamed) ok = false;
  if (!ok) {
    std::remove(temporary.c_str());
    throw ModelError("StreamWriteError", "Stream write error");
  }
}
