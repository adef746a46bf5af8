/*
 * Composes each bone's matrix from its parent's matrix and its own rotation and translation, and
 * loads whole skeletons from BVH or MilkShape text. The skeleton resolves parents by ASCII-folded
 * name, keeping the first bone of a name. Loops in the resulting links are refused with an error
 * naming the lowest bone cut. Bones are then initialised in order of depth, so a parent's matrix
 * is always ready before its children read it. File loaders set the owning scene's type, while
 * stream loaders consume everything left in the stream.
 */
#include "modellib/skeleton/skeleton.h"

#include <GL/gl.h>

#include <algorithm>
#include <unordered_map>

#include "modellib/io/byte_buffer.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/stream.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"

namespace {

// Pops the GL matrix stack on every way out of Init.
class TGLMatrixScope {
 public:
  // Each push is paired with exactly one pop, and copying is deleted so a copy cannot pop a second
  // time.
  TGLMatrixScope() { glPushMatrix(); }
  ~TGLMatrixScope() { glPopMatrix(); }
  TGLMatrixScope(const TGLMatrixScope&) = delete;
  TGLMatrixScope& operator=(const TGLMatrixScope&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// TGL3DSBone

TGL3DSBone::~TGL3DSBone() = default;

// The parent is found by a linear scan of the owner's bones. An empty or unknown parent name
// leaves the bone a root. The parent's matrix must already be composed, or this bone inherits a
// stale one.
void TGL3DSBone::Init() {
  TGL3DSBone* parent = nullptr;
  if (!FParentName.empty()) {
    auto* skeleton = dynamic_cast<TGLSkeleton*>(Owner());
    if (!skeleton) throw OwnerError("Bone has no skeleton as owner");
    parent = skeleton->GetBoneByName(FParentName);
  }
  InitWithParent(parent);
}

void TGL3DSBone::InitWithParent(TGL3DSBone* parent) {
  TGLMatrixScope glScope;
  FParent = parent;
  CLSMatrix relative;
  const float rotate[3] = {FRotate.X, FRotate.Y, FRotate.Z};
  const float translate[3] = {FTranslate.X, FTranslate.Y, FTranslate.Z};
  relative.SetRotationRadians(rotate);
  relative.SetTranslation(translate);
  // The child's matrix is the parent's matrix post-multiplied by the bone's relative rotation and
  // translation; a root takes the relative matrix alone.
  if (FParent) {
    float values[16];
    FParent->FMatrix.GetMatrix(values);
    FMatrix.SetMatrixValues(values);
    FMatrix.PostMultiply(relative);
  } else {
    FMatrix.SetMatrixValues(relative.m_Matrix);
  }
}

// ---------------------------------------------------------------------------
// TGLSkeleton

TGLSkeleton::~TGLSkeleton() = default;

// The first non-null bone whose name matches under ASCII case folding wins, which is the same rule
// ParentsByName applies.
TGL3DSBone* TGLSkeleton::GetBoneByName(std::string_view S) const {
  for (TGL3DSBone* bone : FBone) {
    if (bone && SameTextAscii(bone->FName, S)) return bone;
  }
  return nullptr;
}

std::vector<int32_t> TGLSkeleton::ParentsByName() const {
  // First bone of each folded name, so that a large skeleton does not scan
  // the whole list once per bone.
  std::unordered_map<std::string, int32_t> byName;
  byName.reserve(FBone.size());
  for (size_t i = 0; i < FBone.size(); ++i) {
    // try_emplace keeps the first index of a folded name, so with bones "Arm" then "ARM" every
    // child of "arm" links to the first.
    if (FBone[i]) byName.try_emplace(UpperAscii(FBone[i]->FName), static_cast<int32_t>(i));
  }
  std::vector<int32_t> parents(FBone.size(), -1);
  for (size_t i = 0; i < FBone.size(); ++i) {
    if (!FBone[i] || FBone[i]->FParentName.empty()) continue;
    auto it = byName.find(UpperAscii(FBone[i]->FParentName));
    if (it != byName.end()) parents[i] = it->second;
  }
  return parents;
}

void TGLSkeleton::InitBones() {
  LinkBones(ParentsByName());
}

void TGLSkeleton::LinkBones(const std::vector<int32_t>& parents) {
  // Links are kept only when the index is in range and both bones exist; anything else makes the
  // bone a root.
  std::vector<int32_t> links(FBone.size(), -1);
  for (size_t i = 0; i < links.size() && i < parents.size(); ++i) {
    const int32_t p = parents[i];
    if (p >= 0 && static_cast<size_t>(p) < FBone.size() && FBone[i] &&
        FBone[static_cast<size_t>(p)])
      links[i] = p;
  }
  // A loop has no bone to start composing from, and anything that walks the
  // links upward would walk it for ever: the file is damaged.
  const std::vector<int32_t> asRead = links;
  // asRead is copied first because this call rewrites links, and the message needs the parent the
  // cut bone had.
  const std::vector<size_t> cut = BreakParentLoops(links);
  if (!cut.empty()) {
    // cut is sorted, so the lowest cut bone is the one reported.
    const size_t i = cut.front();
    const TGL3DSBone& bone = *FBone[i];
    const size_t parent = static_cast<size_t>(asRead[i]);
    throw RangeError(parent == i ? "Bone \"" + bone.FName + "\" is its own parent"
                                 : "Bone \"" + bone.FName + "\" is its own ancestor through \"" +
                                       FBone[parent]->FName + "\"");
  }
  // With no loops, ParentsFirst guarantees each parent is composed before its children read its
  // matrix.
  for (size_t i : ParentsFirst(links)) {
    if (!FBone[i]) continue;
    FBone[i]->InitWithParent(links[i] < 0 ? nullptr : FBone[static_cast<size_t>(links[i])]);
  }
}

TGLTall3DSMesh& TGLSkeleton::OwnerScene() const {
  auto* scene = dynamic_cast<TGLTall3DSMesh*>(Owner());
  if (!scene) throw OwnerError("Skeleton has no scene as owner");
  return *scene;
}

void TGLSkeleton::LoadFromFile(const std::string& FileName) {
  FName = FileName;
  const std::string ending = FileEnding(FileName);
  if (ending == ".bvh") {
    LoadBVHFromFile(FileName);
  } else if (ending == ".txt") {
    LoadMSAFromFile(FileName);
  }
}

void TGLSkeleton::LoadBVHFromFile(const std::string& FileName) {
  OwnerScene().FType = Mesh3DSBVH;
  const TByteBuffer file = FileBytes(FileName);
  LoadBVHFromBytes(file.Bytes());
}

void TGLSkeleton::LoadMSAFromFile(const std::string& FileName) {
  OwnerScene().FType = MeshMSA;
  const TByteBuffer file = FileBytes(FileName);
  LoadMSAFromBytes(file.Bytes());
}

void TGLSkeleton::LoadBVHFromStream(TByteStream& Stream) {
  const std::string_view text = Stream.Rest();
  Stream.Seek(Stream.Remaining());
  LoadBVHFromBytes(AsBytes(text));
}

void TGLSkeleton::LoadMSAFromStream(TByteStream& Stream) {
  const std::string_view text = Stream.Rest();
  Stream.Seek(Stream.Remaining());
  LoadMSAFromBytes(AsBytes(text));
}

// ---------------------------------------------------------------------------
// Parent links

std::vector<size_t> BreakParentLoops(std::vector<int32_t>& parents) {
  // Every parent index must be negative or below n. Each bone is walked at most once overall,
  // because finished bones are marked done and stop later walks.
  const size_t n = parents.size();
  enum : uint8_t { kNew, kOnPath, kDone };
  std::vector<uint8_t> state(n, kNew);
  std::vector<size_t> path, cut;
  for (size_t i = 0; i < n; ++i) {
    path.clear();
    int32_t j = static_cast<int32_t>(i);
    while (j >= 0 && state[static_cast<size_t>(j)] == kNew) {
      state[static_cast<size_t>(j)] = kOnPath;
      path.push_back(static_cast<size_t>(j));
      j = parents[static_cast<size_t>(j)];
    }
    // Reaching a bone still on the current path means the walk closed a loop. With parents {1, 2,
    // 0}, bone 0 walks 0, 1, 2 and returns to 0, so bone 0 loses its parent.
    if (j >= 0 && state[static_cast<size_t>(j)] == kOnPath) {
      // The loop is the part of the path from j on.
      const auto from = std::find(path.begin(), path.end(), static_cast<size_t>(j));
      const size_t first = *std::min_element(from, path.end());
      parents[first] = -1;
      cut.push_back(first);
    }
    for (size_t k : path) state[k] = kDone;
  }
  std::sort(cut.begin(), cut.end());
  return cut;
}

std::vector<size_t> ParentsFirst(const std::vector<int32_t>& parents) {
  // parents must be free of loops, as after BreakParentLoops; otherwise the walk upward never
  // ends.
  const size_t n = parents.size();
  std::vector<int64_t> depth(n, -1);
  std::vector<size_t> chain;
  for (size_t i = 0; i < n; ++i) {
    chain.clear();
    size_t j = i;
    // Only bones of unknown depth are chained, so known depths are reused. With parents {2, -1,
    // 1}, i = 0 chains 0 and 2 up to root 1, giving depths 2, 0, 1.
    while (depth[j] < 0 && parents[j] >= 0) {
      chain.push_back(j);
      j = static_cast<size_t>(parents[j]);
    }
    if (depth[j] < 0) depth[j] = 0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      depth[*it] = depth[static_cast<size_t>(parents[*it])] + 1;
    }
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // The stable sort keeps index order within equal depths, so the example yields 1, 2, 0.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return depth[a] < depth[b]; });
  return order;
}
