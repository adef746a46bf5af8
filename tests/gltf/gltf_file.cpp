/*
 * Turns a written glTF file back into transforms, as a viewer would compute them. FromGlb fills
 * the two shared members: Json holds the document and Bin holds the binary chunk. Accessor decodes
 * Bin through the bufferView and accessor records into rows of doubles. Local and LocalAt build
 * one node's transform from its JSON, and LocalAt uses Accessor and Sample to read the animation's
 * keys. WorldOf chains these transforms from a node up to its root. FromGlb must run before any
 * reader that touches Bin.
 */
#include "tests/gltf/gltf_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

using rigid::TMat3;
using rigid::TRigid;
using rigid::TVec;

namespace {

// Reads four bytes as a little-endian number: byte `at` ends lowest, so 02 00 00 00 gives 2.
// Throws when fewer than four bytes remain.
uint32_t U32(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("GLB: cut short at " + std::to_string(at));
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + size_t(i)]);
  return v;
}

// Linear search that returns the first member with this name, or nullptr, so optional glTF keys
// can be tested before use.
const TJsonValue* Member(const TJsonValue& object, const std::string& key) {
  for (const auto& [name, value] : object.Members)
    if (name == key) return &value;
  return nullptr;
}

// Supplies `otherwise` for an absent key, as glTF defaults do, e.g. byteOffset 0.
double Number(const TJsonValue& object, const std::string& key, double otherwise) {
  const TJsonValue* v = Member(object, key);
  return v ? v->AsNumber() : otherwise;
}

std::vector<double> Numbers(const TJsonValue& array) {
  std::vector<double> out;
  for (const TJsonValue& item : array.Items) out.push_back(item.AsNumber());
  return out;
}

// The rotation of a unit quaternion (x, y, z, w), written out from the
// quaternion's own algebra: v -> q v q*.
TMat3 FromQuaternion(const std::vector<double>& q) {
  // Normalising first keeps the matrix a rotation even when stored floats leave q slightly off
  // unit length.
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const double x = q[0] / n, y = q[1] / n, z = q[2] / n, w = q[3] / n;
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

std::vector<double> Slerp(std::vector<double> a, std::vector<double> b, double t) {
  double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // glTF viewers take the shorter arc.
  if (d < 0) {
    for (double& v : b) v = -v;
    d = -d;
  }
  double wa = 1 - t, wb = t;
  // When the keys almost coincide, sin(angle) nears zero, so the plain weights 1 - t and t are
  // kept. The min guards acos against d rounding past 1. For d = 0 and t = 0.5, angle is pi/2 and
  // both weights are sin(pi/4) ≈ 0.707.
  if (d < 1 - 1e-9) {
    const double angle = std::acos(std::min(d, 1.0));
    wa = std::sin((1 - t) * angle) / std::sin(angle);
    wb = std::sin(t * angle) / std::sin(angle);
  }
  std::vector<double> r(4);
  // The blend is not renormalised; FromQuaternion does that when the result is turned into a
  // matrix.
  for (size_t i = 0; i < 4; ++i) r[i] = wa * a[i] + wb * b[i];
  return r;
}

// A sampler's output at `seconds`: linear between the two keys around it,
// the end key outside them.
std::vector<double> Sample(const std::vector<std::vector<double>>& times,
                           const std::vector<std::vector<double>>& values, bool rotation,
                           double seconds) {
  // `times` is a SCALAR accessor, so each row holds one value. It must not be empty.
  if (seconds <= times.front()[0]) return values.front();
  if (seconds >= times.back()[0]) return values.back();
  size_t k = 0;
  while (times[k + 1][0] <= seconds) ++k;
  const double t = (seconds - times[k][0]) / (times[k + 1][0] - times[k][0]);
  if (rotation) return Slerp(values[k], values[k + 1], t);
  std::vector<double> r(values[k].size());
  for (size_t i = 0; i < r.size(); ++i) r[i] = values[k][i] + (values[k + 1][i] - values[k][i]) * t;
  return r;
}

}  // namespace

TGltfFile TGltfFile::FromGlb(const std::string& bytes) {
  // The 12-byte header is the magic, version 2, and a total length that must equal the buffer's
  // size.
  if (bytes.size() < 12 || bytes.compare(0, 4, "glTF") != 0 || U32(bytes, 4) != 2 ||
      U32(bytes, 8) != bytes.size())
    throw std::runtime_error("GLB: not a version 2 container of this size");
  TGltfFile file;
  size_t at = 12;
  bool json = false;
  // Each chunk is an 8-byte length and type followed by its data. Unknown types are skipped, and a
  // repeated JSON or BIN chunk replaces the earlier one.
  while (at < bytes.size()) {
    const uint32_t length = U32(bytes, at), type = U32(bytes, at + 4);
    at += 8;
    if (at + length > bytes.size()) throw std::runtime_error("GLB: a chunk runs past the end");
    const std::string data = bytes.substr(at, length);
    if (type == 0x4E4F534Au) {  // "JSON"
      file.Json = TJsonValue::Parse(data);
      json = true;
    } else if (type == 0x004E4942u) {  // "BIN\0"
      file.Bin = data;
    }
    at += length;
  }
  if (!json) throw std::runtime_error("GLB: no JSON chunk");
  return file;
}

std::vector<std::vector<double>> TGltfFile::Accessor(size_t index) const {
  const TJsonValue& accessor = Json["accessors"][index];
  const TJsonValue& view = Json["bufferViews"][size_t(accessor["bufferView"].AsNumber())];
  const std::string& type = accessor["type"].Text;
  const size_t components = type == "SCALAR" ? 1
                            : type == "VEC2" ? 2
                            : type == "VEC3" ? 3
                            : type == "VEC4" ? 4
                            : type == "MAT4" ? 16
                                             : 0;
  const int componentType = int(accessor["componentType"].AsNumber());
  // Code 5126 is read as a float below; codes other than the four listed give size 0 and throw.
  const size_t size = componentType == 5126 || componentType == 5125 ? 4
                      : componentType == 5123                        ? 2
                      : componentType == 5121                        ? 1
                                                                     : 0;
  if (components == 0 || size == 0) throw std::runtime_error("accessor of an unknown type");
  const size_t count = size_t(accessor["count"].AsNumber());
  // The element start adds the view's offset to the accessor's own.
  const size_t start = size_t(Number(view, "byteOffset", 0) + Number(accessor, "byteOffset", 0));
  // Without a byteStride the elements are tightly packed: VEC3 of 4-byte floats gives 12.
  const size_t stride = size_t(Number(view, "byteStride", double(components * size)));
  std::vector<std::vector<double>> out(count, std::vector<double>(components));
  for (size_t e = 0; e < count; ++e) {
    for (size_t c = 0; c < components; ++c) {
      const size_t at = start + e * stride + c * size;
      if (at + size > Bin.size()) throw std::runtime_error("accessor runs past the buffer");
      // Two-byte values are assembled little-endian like U32.
      const uint32_t raw = size == 4 ? U32(Bin, at)
                           : size == 2
                               ? uint32_t(uint8_t(Bin[at])) | uint32_t(uint8_t(Bin[at + 1])) << 8
                               : uint8_t(Bin[at]);
      if (componentType == 5126) {
        float f;
        // The 32 bits are reinterpreted as a float, not converted.
        std::memcpy(&f, &raw, 4);
        out[e][c] = f;
      } else {
        out[e][c] = raw;
      }
    }
  }
  return out;
}

std::vector<int> TGltfFile::Parents() const {
  const TJsonValue& nodes = Json["nodes"];
  // Roots keep -1. at() throws on a child index past the node list, and a node listed by two
  // parents keeps the later one.
  std::vector<int> parents(nodes.Size(), -1);
  for (size_t n = 0; n < nodes.Size(); ++n) {
    if (const TJsonValue* children = Member(nodes[n], "children"))
      for (const TJsonValue& child : children->Items) parents.at(size_t(child.AsNumber())) = int(n);
  }
  return parents;
}

TRigid TGltfFile::Local(size_t node) const {
  const TJsonValue& n = Json["nodes"][node];
  // A matrix takes precedence, so translation and rotation are then not read.
  if (const TJsonValue* matrix = Member(n, "matrix")) return RigidFromColumns(Numbers(*matrix));
  TRigid local;
  if (const TJsonValue* t = Member(n, "translation")) {
    const std::vector<double> v = Numbers(*t);
    local.T = {v.at(0), v.at(1), v.at(2)};
  }
  if (const TJsonValue* r = Member(n, "rotation")) local.R = FromQuaternion(Numbers(*r));
  if (const TJsonValue* s = Member(n, "scale")) {
    // Scale is only checked, never applied, since TRigid holds rotation and translation alone.
    EXPECT_EQ(Numbers(*s), (std::vector<double>{1, 1, 1})) << "node " << node;
  }
  return local;
}

TRigid TGltfFile::LocalAt(size_t node, size_t animation, double seconds) const {
  // Starting from the static transform lets a path with no channel keep its rest value; two
  // channels on one path leave the later.
  TRigid local = Local(node);
  const TJsonValue& a = Json["animations"][animation];
  for (const TJsonValue& channel : a["channels"].Items) {
    const TJsonValue& target = channel["target"];
    if (size_t(target["node"].AsNumber()) != node) continue;
    const TJsonValue& sampler = a["samplers"][size_t(channel["sampler"].AsNumber())];
    const std::string& path = target["path"].Text;
    EXPECT_EQ(sampler["interpolation"].Text, "LINEAR");
    const std::vector<std::vector<double>> times = Accessor(size_t(sampler["input"].AsNumber()));
    const std::vector<std::vector<double>> values = Accessor(size_t(sampler["output"].AsNumber()));
    if (path == "translation") {
      const std::vector<double> v = Sample(times, values, false, seconds);
      local.T = {v[0], v[1], v[2]};
    } else if (path == "rotation") {
      local.R = FromQuaternion(Sample(times, values, true, seconds));
    } else {
      ADD_FAILURE() << "an animation of " << path;
    }
  }
  return local;
}

TRigid TGltfFile::WorldOf(size_t node, const size_t* animation, double seconds) const {
  const std::vector<int> parents = Parents();
  TRigid world = animation ? LocalAt(node, *animation, seconds) : Local(node);
  // Each parent multiplies on the left, giving root * ... * parent * node. Parents() is rebuilt on
  // every call.
  for (int p = parents[node]; p >= 0; p = parents[size_t(p)]) {
    world = (animation ? LocalAt(size_t(p), *animation, seconds) : Local(size_t(p))) * world;
  }
  return world;
}

TRigid TGltfFile::World(size_t node) const {
  return WorldOf(node, nullptr, 0);
}

TRigid TGltfFile::WorldAt(size_t node, size_t animation, double seconds) const {
  return WorldOf(node, &animation, seconds);
}

TRigid RigidFromColumns(const std::vector<double>& m) {
  EXPECT_EQ(m.size(), 16u);
  TRigid r;
  // A wrong size has already failed the test above; the identity is returned so callers can go on.
  if (m.size() != 16) return r;
  EXPECT_EQ(m[3], 0);
  EXPECT_EQ(m[7], 0);
  EXPECT_EQ(m[11], 0);
  EXPECT_EQ(m[15], 1);
  for (size_t row = 0; row < 3; ++row) {
    // Column-major: element (row, col) sits at 4 * col + row, so the translation is m[12], m[13]
    // and m[14].
    for (size_t col = 0; col < 3; ++col) r.R[row][col] = m[4 * col + row];
    r.T[row] = m[12 + row];
  }
  return r;
}
