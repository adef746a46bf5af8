// The 3DS keyframer: a tree of nodes (objects, dummies, cameras, targets,
// lights) with key tracks, evaluated at any real frame.
//
// The tree is read from the same bytes as the meshes (modellib/readers/) and
// lives beside them: it changes nothing of the static load. Positions are in
// the file's own axes (Z up) and units; Posed3DSVertices (pose.h) carries them
// into the scene's axes (Y and Z exchanged, the caller's scale applied).
//
// Evaluation at a frame t:
// - position and scale: Kochanek-Bartels (TCB) Hermite splines through the
//   keys, the segment's parameter eased by the left key's ease-from and the
//   right key's ease-to; a track flagged as looping (flag bit 1) takes its
//   end tangents across the loop;
// - rotation: key k holds an angle-axis increment on key k-1
//   (q_k = q(angle_k, axis_k) q_(k-1)); keys at the same frame all apply;
//   between keys the quaternion TCB form (squad through inner quadrangle
//   points from logarithms of the neighbouring relative rotations);
// - hide: each key toggles the node's visibility from its frame on;
// - before a track's first key and after its last the end key holds; a
//   track without keys gives position 0, rotation identity, scale 1;
// - a node's local matrix is T(position) R(rotation) S(scale); its world
//   matrix is its parent's world matrix times that. A camera adds its aim at
//   its target node (the target of the same name) and its roll: it looks
//   along its local -Z with local +Y up, so objects that are its children
//   move with its view.
// - a mesh shown by an object node is placed at
//   world(node) T(-pivot) inverse(the mesh's 0x4160 matrix) vertex.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "modellib/skeleton/frame_rate.h"
#include "modellib/types.h"

// A 4 x 4 affine matrix in double precision, stored column by column as
// CLSMatrix (element row r, column c at M[4c + r]).
struct TMat4d {
  double M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  TMat4d operator*(const TMat4d& o) const;
  void Apply(const double in[3], double out[3]) const;
};

// The frame and spline parameters of one key.
struct T3DSKeyHeader {
  double Frame = 0;
  float Tension = 0, Continuity = 0, Bias = 0, EaseTo = 0, EaseFrom = 0;
};

struct T3DSVectorKey {
  T3DSKeyHeader Key;
  double Value[3] = {0, 0, 0};
};

struct T3DSRotationKey {
  T3DSKeyHeader Key;
  double Angle = 0;  // radians, about Axis
  double Axis[3] = {0, 0, 1};
};

struct T3DSScalarKey {
  T3DSKeyHeader Key;
  double Value = 0;
};

struct T3DSMorphKey {
  T3DSKeyHeader Key;
  std::string Mesh;
};

// Keys in frame order (a stable sort of the file's order: keys at the same
// frame keep their order).
template <typename Key>
struct T3DSTrack {
  uint16_t Flags = 0;
  std::vector<Key> Keys;
};

enum class T3DSNodeKind : uint8_t { Ambient, Object, Camera, Target, Light, LightTarget, Spotlight };

struct T3DSNode {
  T3DSNodeKind Kind = T3DSNodeKind::Object;
  int32_t Id = 0;          // the node id chunk, or the node's place in the file
  std::string Name;        // a mesh, camera or light name; "$$$DUMMY" for a dummy
  std::string InstanceName;
  uint16_t Flags1 = 0, Flags2 = 0;
  int32_t ParentId = -1;   // as stored; -1 for none (0xFFFF)
  int32_t Parent = -1;     // index into FNodes after resolution; -1 for a root
  int32_t Mesh = -1;       // index into the scene's FMesh for an object node showing one
  int32_t Target = -1;     // a camera's or spotlight's target node
  double Pivot[3] = {0, 0, 0};
  bool HasBox = false;
  double BoxMin[3] = {0, 0, 0}, BoxMax[3] = {0, 0, 0};
  T3DSTrack<T3DSVectorKey> Position, Scale;
  T3DSTrack<T3DSRotationKey> Rotation;
  T3DSTrack<T3DSKeyHeader> Hide;
  T3DSTrack<T3DSMorphKey> Morph;
  T3DSTrack<T3DSScalarKey> Fov, Roll;  // degrees
  // Spline tangents, computed once the tracks are complete (PrepareKeyframer).
  std::vector<double> PositionTangents, ScaleTangents;  // 6 per key: incoming, outgoing
  std::vector<double> RotationPoints;  // 12 per key: q, incoming a, outgoing b (X Y Z W)
  std::vector<double> RollTangents;    // 2 per key
};

struct T3DSKeyframer {
  bool HasRange = false;
  int32_t FStart = 0, FEnd = 100;  // the frame range (0xB008)
  bool HasCurrent = false;
  double FCurrent = 0;  // the current frame (0xB009), ticks turned into frames
  // A deque: growing it never copies the nodes read so far, so a section
  // made of nothing but small nodes peaks at what the nodes take.
  std::deque<T3DSNode> FNodes;
  // Node indices with every parent before its children.
  std::vector<int32_t> FOrder;

  // True when some track holds more than one key: the file moves.
  bool Animated() const;
  // The first and last frame any key names, widened by the frame range.
  void FrameSpan(double* first, double* last) const;
};

// Makes the tree ready to evaluate once every node is read: parents by id
// (a parent that names no node, or one that would close a cycle, makes the
// node a root, with a warning), cameras' targets by name, the evaluation
// order and the spline tangents. Linear in the number of nodes and keys.
void PrepareKeyframer(T3DSKeyframer& kf, std::vector<std::string>& warnings);

// The local state of a node at a frame.
struct T3DSNodeState {
  double Position[3] = {0, 0, 0};
  double Rotation[4] = {0, 0, 0, 1};  // X Y Z W
  double Scale[3] = {1, 1, 1};
  bool Hidden = false;
};
T3DSNodeState NodeStateAt(const T3DSNode& node, double frame);

// World matrices of every node at the frame (file axes), and whether each is
// hidden (itself, not through a parent).
std::vector<TMat4d> NodeWorldMatrices(const T3DSKeyframer& kf, double frame,
                                      std::vector<bool>* hidden = nullptr);

// The rate the keyframer's frames play at: 3DS files do not record one, and
// this is the rate of the programs that wrote them (frame_rate.h, the one
// place for every rate). The viewer and glTF export use it.
inline constexpr double kKeyframerFramesPerSecond = k3DSFramesPerSecond;

// The local transform of a node at a frame as translation, rotation (X Y Z
// W) and scale in its parent's space, the camera's aim and roll included;
// a hidden node (hide track) has scale 0 when hideAsZeroScale.
struct T3DSLocalTRS {
  double T[3] = {0, 0, 0};
  double R[4] = {0, 0, 0, 1};
  double S[3] = {1, 1, 1};
};
std::vector<T3DSLocalTRS> NodeLocalTransforms(const T3DSKeyframer& kf, double frame,
                                              bool hideAsZeroScale);
