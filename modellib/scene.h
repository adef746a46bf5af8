// The scene: one TGLTall3DSMesh owning triangle meshes, materials and
// skeletons, with the loading entry, post-processing and rendering.
//
// The per-format loaders are members of the scene; each is defined in its
// reader's file under modellib/readers/ and each writer in its file under
// modellib/writers/ (the scene core includes no reader and no writer).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "modellib/component.h"
#include "modellib/io/dyn_array.h"
#include "modellib/types.h"

class TByteStream;
class TGLSkeleton;
class TGLTall3DSMesh;
struct T3DSKeyframer;
struct TSceneLook;

// Mesh-type codes stored in the scene's FType by the loaders.
inline constexpr int32_t Mesh3DS = 1;
inline constexpr int32_t Mesh3DSA = 2;
inline constexpr int32_t Mesh3DSBVH = 4;
inline constexpr int32_t MeshMSA = 8;
inline constexpr int32_t MeshMS3D = 16;
inline constexpr int32_t MeshBin = 64;

// FMatID value of a face that has no material: drawn with the current GL
// state and counted opaque by the render order.
inline constexpr uint16_t kNoMaterial = 65535;

// While true, TGL3DSMaterial::Apply makes no GL call. Nothing in the library
// changes it; it is a switch for callers.
extern bool IgnoreMaterials;

// One triangle mesh. Face f uses the entries 3f, 3f+1 and 3f+2 of FIndices.
class TGL3DSMesh : public TComponentBase {
 public:
  explicit TGL3DSMesh(TComponentBase* AOwner) : TComponentBase(AOwner) {}
  ~TGL3DSMesh() override;

  // Declared with the eight-byte members first, so that the mesh carries no
  // padding: a hostile file can make a reader create one for every few bytes.
  std::string FName;
  TDynArray<std::string> FMatName;
  TDynArray<int32_t> FBoneID;
  TDynArray<T3DPoint> FVNormal;
  TDynArray<TGLMap> FMapping;
  TDynArray<uint16_t> FMatID;
  TDynArray<uint32_t> FSmoothingGroup;
  TDynArray<uint16_t> FIndices;
  TDynArray<uint16_t> FNormalIndices;
  TDynArray<T3DPoint> FaceNormal;
  TDynArray<T3DPoint> FVertex;
  // Bone influences per vertex for files that give a vertex more than one
  // bone (parallel to FVertex); empty when the file gives one bone per
  // vertex, which FBoneID then says alone. FBoneID stays the first bone
  // either way: the skinning set-up moves the vertex into its space.
  TDynArray<TVertexWeights> FBoneWeights;
  int32_t FID = 0;
  int32_t FNumVertex = 0;
  int32_t FNumIndices = 0;
  T3DPoint FPivot;
  int32_t FDisplayList = 0;
  T3DPoint FMinimum;
  T3DPoint FMaximum;
  T3DPoint FLocalCoords;
  T3DPoint LocalAxis[3];

  // Bounding box of the vertices that faces use. Needs FNumIndices >= 1.
  void CalculateSize();
  // Draws the mesh in the current GL context; the owner must be the scene
  // that holds its materials.
  void Render();
  // FaceNormal := one CalcNormalVector per face, for readers whose files
  // carry no face normals.
  void CalcFaceNormals();
};

class TGL3DSMaterial : public TComponentBase {
 public:
  // Opaque (FTransparency 1.0), black, no texture map.
  explicit TGL3DSMaterial(TComponentBase* AOwner);
  // Deletes FTexID when the material has a texture map (needs the GL context
  // that created it, or none at all).
  ~TGL3DSMaterial() override;

  bool FHasTextureMap = false;
  bool FHasBumpMap = false;
  bool FHasMaterial = false;
  bool FIsAmbient = false;
  bool FIsDiffuse = false;
  bool FIsSpecular = false;
  bool FTwoSided = false;
  std::string FName;
  std::string FFileName;
  std::string FBumpMapFileName;
  float FUS = 0, FVS = 0, FUOff = 0, FVOff = 0, FRot = 0;
  float FAmbR = 0, FAmbG = 0, FAmbB = 0;
  float FDifR = 0, FDifG = 0, FDifB = 0;
  float FSpcR = 0, FSpcG = 0, FSpcB = 0;
  float FTransparency = 1.0f;
  float FBumpMapStrength = 0;
  int32_t FTexID = 0;
  uint32_t FTexture = 0;
  uint32_t FDetailTex = 0;
  uint32_t Format = 0;

  // Makes the material current in the GL state (colour, blending, texture,
  // culling); nothing while IgnoreMaterials is set.
  void Apply();
  // FDetailTex := 0 for a texture-mapped material; no GL call.
  void UpdateTexture();
};

// The scene.
class TGLTall3DSMesh : public TComponentBase {
 public:
  explicit TGLTall3DSMesh(TComponentBase* AOwner = nullptr) : TComponentBase(AOwner) {}
  ~TGLTall3DSMesh() override;

  std::string FName;
  int32_t FType = 0;
  float FMasterScale = 0;
  int32_t FDisplayList = 0;
  std::vector<TGL3DSMesh*> FMesh;
  std::vector<int32_t> FRenderOrder;
  std::vector<TGL3DSMaterial*> FMaterial;
  std::vector<TGLSkeleton*> FSkeleton;
  int32_t FNumSkeletons = 0;
  int32_t FCurrentGLSkeleton = 0;
  bool FLoadSkeleton = false;
  T3DPoint FMinimum;
  T3DPoint FMaximum;
  int32_t FVersion = 0;
  int32_t FSubVersion = 0;
  int32_t FNumMeshes = 0;
  int32_t FNumMaterials = 0;
  std::string FTexturePath;
  // What the last loads passed over or stopped short of, in the order found
  // ("a chunk runs past the end of the file ..."): the scene holds what was
  // read, and this list says it is not the whole file. Readers of skeletons
  // write to their scene's list. Tools print each entry; --strict fails on any.
  std::vector<std::string> FWarnings;
  // The 3DS keyframer's node tree and tracks (modellib/skeleton/keyframer.h),
  // read beside the meshes; none when the file has no keyframer section. It
  // changes nothing of the static load: poses at a frame come from it
  // (modellib/skeleton/pose.h).
  std::shared_ptr<T3DSKeyframer> FKeyframer;

  // FMaterial[Index]; raises RangeError outside the list (or for an empty
  // entry).
  TGL3DSMaterial* GetMaterial(int32_t Index) const;
  // Index of the first material whose name equals S with ASCII letters
  // folded; -1 when none (or FNumMaterials <= 0).
  int32_t GetMaterialIDByName(const std::string& S) const;

  // Picks the reader by the ending of the name, ASCII letter case ignored:
  // ".3ds", ".txt", ".bin", ".ms3d"; any other ending loads nothing.
  void LoadFromFile(const std::string& FileName);

  // Readers (each in its own file under modellib/readers/). Each format's
  // reader works on bytes in memory (the ...FromBytes entry, which reads the
  // whole span as a stream entry reads from position 0); the file entry reads
  // the file with FileBytes and the stream entry hands over the stream's bytes.
  void Load3DSFromFile(const std::string& FileName);
  void Load3DSFromStream(TByteStream& Stream);
  void Load3DSFromBytes(std::span<const std::uint8_t> Bytes);
  void LoadMSAFromFile(const std::string& FileName);
  void LoadMSAFromStream(TByteStream& Stream);
  void LoadMSAFromBytes(std::span<const std::uint8_t> Bytes);
  void LoadBinFromFile(const std::string& FileName);
  void LoadBinFromStream(TByteStream& Stream);
  void LoadBinFromBytes(std::span<const std::uint8_t> Bytes);
  // MilkShape 3D binary files (".ms3d"): meshes, materials and, when the
  // file has joints, a new skeleton bound by InitSkin, all from the one span
  // (modellib/readers/reader_ms3d.cpp says what is read and how bad input
  // ends). FType := MeshMS3D.
  void LoadMS3DFromFile(const std::string& FileName);
  void LoadMS3DFromStream(TByteStream& Stream);
  void LoadMS3DFromBytes(std::span<const std::uint8_t> Bytes);
  // Writes FMesh[0 .. FNumMeshes-1] and FMaterial[0 .. FNumMaterials-1] in
  // the ".bin" layout (modellib/writers/).
  void SaveBinToFile(const std::string& FileName) const;
  void SaveBinToStream(std::string& Out) const;

  // Post-processing.
  void MoveToPivot();
  void CalculateScale();
  void CalcVNormals();
  void CalculateSize();
  void CalculateRenderOrder();
  // Moves every vertex bound to a bone into that bone's space.
  void InitSkin();

  // Draws the meshes in render order into the current GL context.
  void Render();

  // True when the face's material index names an existing material.
  bool HasMaterial(uint16_t matID) const;
};

// Loads a model and draws it; the viewer's handle on its scene.
struct TGL3DSModel {
  TGLTall3DSMesh* Scene = nullptr;
  std::string FileName;

  // Records the name; when the file exists, creates a new scene with master
  // scale Size and loads the file into it. A scene created earlier stays
  // alive (until the model itself goes).
  void LoadModel3DS(float Size, const std::string& File3DS);
  // Draws Scene with front faces culled, while the file still exists: through
  // FLook when one is set (scene_look.h), else as TGLTall3DSMesh::Render.
  void PutModel3DS();

  // Set by programs that show a model as its modelling program shaded it
  // (smoothing groups, textures); none for the Parts' drawing.
  std::shared_ptr<TSceneLook> FLook;

  // Every scene this model created; they live as long as the model.
  std::vector<std::unique_ptr<TGLTall3DSMesh>> FCreatedScenes;
};
