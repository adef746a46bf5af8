#include "modellib/skeleton/keyframer.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace {

constexpr double kEpsilon = 1e-8;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kDegree = 0.017453292519943295769236907684886;
constexpr uint16_t kLoopFlag = 0x0002;  // the track's ends join (tangents across the loop)

// Hermite weights of the spline segment between a (u = 0) and b (u = 1) with
// outgoing tangent da at a and incoming tangent db at b.
double Hermite(double a, double da, double db, double b, double u) {
  const double u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * a + (-2 * u3 + 3 * u2) * b + (u3 - 2 * u2 + u) * da +
         (u3 - u2) * db;
}

// The segment parameter eased: ease-from of the left key slows the start,
// ease-to of the right key the end; together they never exceed the segment.
double Ease(double u, double easeFrom, double easeTo) {
  double sum = easeFrom + easeTo;
  if (sum == 0) return u;
  if (sum > 1) {
    easeFrom /= sum;
    easeTo /= sum;
  }
  const double a = 1.0 / (2.0 - (easeFrom + easeTo));
  if (u < easeFrom) return a / easeFrom * u * u;
  if (1.0 - easeTo <= u) {
    const double v = 1.0 - u;
    return 1.0 - a / easeTo * v * v;
  }
  return (2.0 * u - easeFrom) * a;
}

// The Kochanek-Bartels weights of key c between its neighbours: the incoming
// tangent is ksm (c - p) + ksp (n - c), the outgoing kdm (c - p) + kdp (n - c).
// gapIn and gapOut are the frame distances to the neighbours; uneven spacing
// scales each side so that the curve's speed matches across the key.
struct TTcbWeights {
  double Ksm, Ksp, Kdm, Kdp;
};
TTcbWeights TcbWeights(const T3DSKeyHeader& c, double gapIn, double gapOut) {
  double fp = 1, fn = 1;
  const double dt = 0.5 * (gapIn + gapOut);
  if (dt > 0) {
    fp = gapIn / dt;
    fn = gapOut / dt;
    const double cc = std::fabs(c.Continuity);
    fp = fp + cc - cc * fp;
    fn = fn + cc - cc * fn;
  }
  const double cm = 1.0 - c.Continuity, tm = 0.5 * (1.0 - c.Tension), cp = 2.0 - cm;
  const double bm = 1.0 - c.Bias, bp = 2.0 - bm;
  return {tm * cm * bp * fp, tm * cp * bm * fp, tm * cp * bp * fn, tm * cm * bm * fn};
}

// Neighbours of key i for the tangents: indices and frame gaps; -1 where the
// key has none. A looping track of three keys or more takes the key before
// the last as the first key's predecessor and the second as the last key's
// successor (its first and last keys are one point of the loop).
struct TNeighbours {
  int64_t Prev = -1, Next = -1;
  double GapIn = 0, GapOut = 0;
};
template <typename Key>
TNeighbours Neighbours(const T3DSTrack<Key>& track, size_t i) {
  const auto& keys = track.Keys;
  const size_t n = keys.size();
  auto frame = [&](size_t k) { return keys[k].Key.Frame; };
  TNeighbours r;
  const bool loop = (track.Flags & kLoopFlag) && n >= 3;
  if (i > 0) {
    r.Prev = static_cast<int64_t>(i - 1);
    r.GapIn = frame(i) - frame(i - 1);
  } else if (loop) {
    r.Prev = static_cast<int64_t>(n - 2);
    r.GapIn = frame(n - 1) - frame(n - 2);
  }
  if (i + 1 < n) {
    r.Next = static_cast<int64_t>(i + 1);
    r.GapOut = frame(i + 1) - frame(i);
  } else if (loop) {
    r.Next = 1;
    r.GapOut = frame(1) - frame(0);
  }
  return r;
}

// Tangents of a track of dim-component values: 2 * dim per key (incoming,
// outgoing). A single key has none.
template <typename Key, typename Value>
std::vector<double> SplineTangents(const T3DSTrack<Key>& track, size_t dim, Value value) {
  const size_t n = track.Keys.size();
  std::vector<double> t;
  if (n < 2) return t;
  t.assign(2 * dim * n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const TNeighbours nb = Neighbours(track, i);
    double* in = &t[2 * dim * i];
    double* out = in + dim;
    const bool loopStart = i == 0 && nb.Prev >= 0, loopEnd = i + 1 == n && nb.Next >= 0;
    for (size_t d = 0; d < dim; ++d) {
      // Around the loop the end keys stand for each other: the first key's
      // predecessor reaches it from the last key's value, and so on.
      const double c = value(track.Keys[i], d);
      double back = 0, fore = 0;
      if (nb.Prev >= 0)
        back = (loopStart ? value(track.Keys[n - 1], d) : c) - value(track.Keys[nb.Prev], d);
      if (nb.Next >= 0)
        fore = value(track.Keys[nb.Next], d) - (loopEnd ? value(track.Keys[0], d) : c);
      if (nb.Prev >= 0 && nb.Next >= 0) {
        const TTcbWeights w = TcbWeights(track.Keys[i].Key, nb.GapIn, nb.GapOut);
        in[d] = w.Ksm * back + w.Ksp * fore;
        out[d] = w.Kdm * back + w.Kdp * fore;
      } else {
        in[d] = out[d] = nb.Prev >= 0 ? back : fore;
      }
    }
  }
  return t;
}

// Segment of a track at a frame: the left key index and the eased parameter;
// false when the frame lies at or outside the ends (or the track has fewer
// than two keys), with *hold the key that holds.
template <typename Key>
bool FindSegment(const std::vector<Key>& keys, double frame, size_t* left, double* u,
                 size_t* hold) {
  const size_t n = keys.size();
  if (n == 0) return false;
  if (n == 1 || !(frame > keys.front().Key.Frame)) {
    *hold = 0;
    // Keys at the first frame all apply: the last of them holds.
    if (n > 1 && frame == keys.front().Key.Frame) {
      size_t k = 0;
      while (k + 1 < n && keys[k + 1].Key.Frame == frame) ++k;
      *hold = k;
    }
    if (n == 1) *hold = 0;
    return false;
  }
  if (frame >= keys.back().Key.Frame) {
    *hold = n - 1;
    return false;
  }
  // The last key at or before the frame (binary search: keys are sorted).
  auto it = std::upper_bound(keys.begin(), keys.end(), frame,
                             [](double f, const Key& k) { return f < k.Key.Frame; });
  const size_t i = static_cast<size_t>(it - keys.begin()) - 1;
  const double f0 = keys[i].Key.Frame, f1 = keys[i + 1].Key.Frame;
  *left = i;
  *u = Ease((frame - f0) / (f1 - f0), keys[i].Key.EaseFrom, keys[i + 1].Key.EaseTo);
  return true;
}

template <typename Key, typename Value>
void EvaluateSpline(const T3DSTrack<Key>& track, const std::vector<double>& tangents, size_t dim,
                    double frame, Value value, double* out) {
  size_t i = 0, hold = 0;
  double u = 0;
  if (!FindSegment(track.Keys, frame, &i, &u, &hold)) {
    for (size_t d = 0; d < dim; ++d) out[d] = value(track.Keys[hold], d);
    return;
  }
  for (size_t d = 0; d < dim; ++d) {
    const double da = tangents[2 * dim * i + dim + d];
    const double db = tangents[2 * dim * (i + 1) + d];
    out[d] = Hermite(value(track.Keys[i], d), da, db, value(track.Keys[i + 1], d), u);
  }
}

// Quaternions as X Y Z W.
struct TQ {
  double X = 0, Y = 0, Z = 0, W = 1;
};

TQ Mul(const TQ& a, const TQ& b) {
  return {a.W * b.X + a.X * b.W + a.Y * b.Z - a.Z * b.Y,
          a.W * b.Y + a.Y * b.W + a.Z * b.X - a.X * b.Z,
          a.W * b.Z + a.Z * b.W + a.X * b.Y - a.Y * b.X,
          a.W * b.W - a.X * b.X - a.Y * b.Y - a.Z * b.Z};
}
double Dot(const TQ& a, const TQ& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W; }
TQ Neg(const TQ& a) { return {-a.X, -a.Y, -a.Z, -a.W}; }
TQ Conj(const TQ& a) { return {-a.X, -a.Y, -a.Z, a.W}; }

TQ Normalised(const TQ& q) {
  const double l = std::sqrt(Dot(q, q));
  if (!(l > kEpsilon) || !std::isfinite(l)) return TQ{};
  return {q.X / l, q.Y / l, q.Z / l, q.W / l};
}

// The rotation a key names. The file's angles turn the other way round the
// axis from the right-hand rule.
TQ AxisAngle(const double axis[3], double angle) {
  const double l = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (!(l > kEpsilon) || !std::isfinite(l) || !std::isfinite(angle)) return TQ{};
  const double omega = -0.5 * angle, s = std::sin(omega) / l;
  return {s * axis[0], s * axis[1], s * axis[2], std::cos(omega)};
}

TQ Log(const TQ& q) {
  const double s = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z);
  const double om = std::atan2(s, q.W);
  const double t = std::fabs(s) < kEpsilon ? 0.0 : om / s;
  return {q.X * t, q.Y * t, q.Z * t, 0};
}

TQ Exp(const TQ& q) {
  const double om = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z);
  const double s = std::fabs(om) < kEpsilon ? 1.0 : std::sin(om) / om;
  return {q.X * s, q.Y * s, q.Z * s, std::cos(om)};
}

TQ Slerp(const TQ& a, TQ b, double t) {
  double l = Dot(a, b);
  bool flip = false;
  if (l < 0) {
    flip = true;
    l = -l;
  }
  l = std::min(l, 1.0);
  const double om = std::acos(l), sinom = std::sin(om);
  double sp, sq;
  if (std::fabs(sinom) > kEpsilon) {
    sp = std::sin((1.0 - t) * om) / sinom;
    sq = std::sin(t * om) / sinom;
  } else {
    sp = 1.0 - t;
    sq = t;
  }
  if (flip) sq = -sq;
  return {sp * a.X + sq * b.X, sp * a.Y + sq * b.Y, sp * a.Z + sq * b.Z, sp * a.W + sq * b.W};
}

TQ Squad(const TQ& a, const TQ& p, const TQ& q, const TQ& b, double t) {
  return Slerp(Slerp(a, b, t), Slerp(p, q, t), 2.0 * t * (1.0 - t));
}

TQ Stored(const std::vector<double>& v, size_t at) {
  return {v[at], v[at + 1], v[at + 2], v[at + 3]};
}
void Store(std::vector<double>& v, size_t at, const TQ& q) {
  v[at] = q.X, v[at + 1] = q.Y, v[at + 2] = q.Z, v[at + 3] = q.W;
}

// Absolute rotations of the keys (each on the one before) and the inner
// points of the quaternion spline: 12 values per key (q, incoming a,
// outgoing b).
std::vector<double> RotationPoints(const T3DSTrack<T3DSRotationKey>& track) {
  const auto& keys = track.Keys;
  const size_t n = keys.size();
  std::vector<double> pts(12 * n, 0.0);
  TQ previous;
  for (size_t i = 0; i < n; ++i) {
    const TQ q = AxisAngle(keys[i].Axis, keys[i].Angle);
    previous = i == 0 ? Normalised(q) : Normalised(Mul(q, previous));
    Store(pts, 12 * i, previous);
  }
  for (size_t i = 0; i < n; ++i) {
    const TQ c = Stored(pts, 12 * i);
    const TNeighbours nb = n >= 2 ? Neighbours(track, i) : TNeighbours{};
    // The relative rotations to the neighbours, as logarithms; a key that
    // turns a full circle or more adds no turn of its own here.
    auto relative = [&](int64_t k, bool toward) {
      const T3DSRotationKey& key = keys[static_cast<size_t>(k)];
      if (key.Angle > kTwoPi - kEpsilon) return Log(AxisAngle(key.Axis, 0.0));
      TQ q = Stored(pts, 12 * static_cast<size_t>(k));
      if (Dot(q, c) < 0) q = Neg(q);
      return toward ? Log(Mul(Conj(c), q)) : Log(Mul(Conj(q), c));
    };
    TQ a = c, b = c;
    if (nb.Prev >= 0 && nb.Next >= 0) {
      const TQ qp = relative(nb.Prev, false), qn = relative(nb.Next, true);
      const TTcbWeights w = TcbWeights(keys[i].Key, nb.GapIn, nb.GapOut);
      // Tangents as for positions, qp and qn standing for c - p and n - c;
      // squad's inner points give the segments those end tangents:
      // a = c exp((qp - T_in) / 2), b = c exp((T_out - qn) / 2).
      const TQ tin{w.Ksm * qp.X + w.Ksp * qn.X, w.Ksm * qp.Y + w.Ksp * qn.Y,
                   w.Ksm * qp.Z + w.Ksp * qn.Z, 0};
      const TQ tout{w.Kdm * qp.X + w.Kdp * qn.X, w.Kdm * qp.Y + w.Kdp * qn.Y,
                    w.Kdm * qp.Z + w.Kdp * qn.Z, 0};
      a = Normalised(Mul(c, Exp({0.5 * (qp.X - tin.X), 0.5 * (qp.Y - tin.Y),
                                 0.5 * (qp.Z - tin.Z), 0})));
      b = Normalised(Mul(c, Exp({0.5 * (tout.X - qn.X), 0.5 * (tout.Y - qn.Y),
                                 0.5 * (tout.Z - qn.Z), 0})));
    }
    Store(pts, 12 * i + 4, a);
    Store(pts, 12 * i + 8, b);
  }
  return pts;
}

TQ RotationAt(const T3DSNode& node, double frame) {
  const auto& keys = node.Rotation.Keys;
  const auto& pts = node.RotationPoints;
  size_t i = 0, hold = 0;
  double u = 0;
  if (!FindSegment(keys, frame, &i, &u, &hold)) return Stored(pts, 12 * hold);
  TQ q0 = Stored(pts, 12 * i), q1 = Stored(pts, 12 * (i + 1));
  TQ b0 = Stored(pts, 12 * i + 8), a1 = Stored(pts, 12 * (i + 1) + 4);
  return Normalised(Squad(q0, b0, a1, q1, u));
}

double Component(const T3DSVectorKey& k, size_t d) { return k.Value[d]; }
double ScalarComponent(const T3DSScalarKey& k, size_t) { return k.Value; }

TMat4d Translation(const double t[3]) {
  TMat4d m;
  m.M[12] = t[0], m.M[13] = t[1], m.M[14] = t[2];
  return m;
}

TMat4d RotationMatrix(const TQ& q) {
  TMat4d m;
  const double xx = q.X * q.X, yy = q.Y * q.Y, zz = q.Z * q.Z;
  const double xy = q.X * q.Y, xz = q.X * q.Z, yz = q.Y * q.Z;
  const double wx = q.W * q.X, wy = q.W * q.Y, wz = q.W * q.Z;
  m.M[0] = 1 - 2 * (yy + zz), m.M[1] = 2 * (xy + wz), m.M[2] = 2 * (xz - wy);
  m.M[4] = 2 * (xy - wz), m.M[5] = 1 - 2 * (xx + zz), m.M[6] = 2 * (yz + wx);
  m.M[8] = 2 * (xz + wy), m.M[9] = 2 * (yz - wx), m.M[10] = 1 - 2 * (xx + yy);
  return m;
}

// A camera's orientation: local -Z along the view from pos to target, local
// +Y toward the file's up (+Z), then turned by the roll about the view.
TMat4d CameraAim(const double pos[3], const double target[3], double rollDegrees) {
  double f[3] = {target[0] - pos[0], target[1] - pos[1], target[2] - pos[2]};
  const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  TMat4d m;
  if (!(fl > kEpsilon)) return m;
  for (double& v : f) v /= fl;
  double up[3] = {0, 0, 1};
  if (std::fabs(f[0]) < kEpsilon && std::fabs(f[1]) < kEpsilon) up[0] = -1, up[2] = 0;
  // right = f x up, then up' = right x f.
  double r[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                 f[0] * up[1] - f[1] * up[0]};
  const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  for (double& v : r) v /= rl;
  const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2],
                       r[0] * f[1] - r[1] * f[0]};
  const double c = std::cos(rollDegrees * kDegree), s = std::sin(rollDegrees * kDegree);
  // Roll turns the right and up axes about the view.
  double x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = c * r[i] + s * u[i];
    y[i] = -s * r[i] + c * u[i];
  }
  for (int i = 0; i < 3; ++i) {
    m.M[i] = x[i];
    m.M[4 + i] = y[i];
    m.M[8 + i] = -f[i];
  }
  return m;
}

template <typename Key>
void ShowTrack(const T3DSTrack<Key>& t, bool* animated) {
  if (t.Keys.size() > 1) *animated = true;
}

}  // namespace

TMat4d TMat4d::operator*(const TMat4d& o) const {
  TMat4d r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += M[4 * k + row] * o.M[4 * c + k];
      r.M[4 * c + row] = s;
    }
  return r;
}

void TMat4d::Apply(const double in[3], double out[3]) const {
  for (int row = 0; row < 3; ++row)
    out[row] = M[row] * in[0] + M[4 + row] * in[1] + M[8 + row] * in[2] + M[12 + row];
}

bool T3DSKeyframer::Animated() const {
  bool animated = false;
  for (const T3DSNode& n : FNodes) {
    ShowTrack(n.Position, &animated);
    ShowTrack(n.Rotation, &animated);
    ShowTrack(n.Scale, &animated);
    ShowTrack(n.Hide, &animated);
    ShowTrack(n.Roll, &animated);
    if (animated) return true;
  }
  return false;
}

void T3DSKeyframer::FrameSpan(double* first, double* last) const {
  bool any = HasRange;
  double lo = HasRange ? FStart : 0, hi = HasRange ? FEnd : 0;
  auto widen = [&](const auto& track) {
    for (const auto& k : track.Keys) {
      const double f = [&] {
        if constexpr (requires { k.Key; }) return k.Key.Frame;
        else return k.Frame;
      }();
      lo = any ? std::min(lo, f) : f;
      hi = any ? std::max(hi, f) : f;
      any = true;
    }
  };
  for (const T3DSNode& n : FNodes) {
    widen(n.Position), widen(n.Rotation), widen(n.Scale), widen(n.Hide), widen(n.Roll);
  }
  *first = lo;
  *last = hi;
}

void PrepareKeyframer(T3DSKeyframer& kf, std::vector<std::string>& warnings) {
  auto& nodes = kf.FNodes;
  const size_t n = nodes.size();
  std::unordered_map<int32_t, int32_t> byId;
  byId.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (!byId.emplace(nodes[i].Id, static_cast<int32_t>(i)).second)
      warnings.push_back("keyframer: node id " + std::to_string(nodes[i].Id) +
                         " is used twice; parents name the first node of that id");
  }
  for (size_t i = 0; i < n; ++i) {
    T3DSNode& node = nodes[i];
    node.Parent = -1;
    if (node.ParentId < 0) continue;
    auto it = byId.find(node.ParentId);
    if (it == byId.end() || it->second == static_cast<int32_t>(i)) {
      warnings.push_back("keyframer: node \"" + node.Name + "\" names parent " +
                         std::to_string(node.ParentId) +
                         (it == byId.end() ? ", which no node has" : ", itself") +
                         "; it is taken as a root");
      continue;
    }
    node.Parent = it->second;
  }
  // Cycles: walk up from each node, marking the walk; a walk that meets
  // itself cuts the link of the node where it started to close.
  std::vector<uint8_t> state(n, 0);  // 0 unseen, 1 on the current walk, 2 done
  std::vector<int32_t> walk;
  for (size_t s = 0; s < n; ++s) {
    walk.clear();
    int32_t i = static_cast<int32_t>(s);
    while (i >= 0 && state[static_cast<size_t>(i)] == 0) {
      state[static_cast<size_t>(i)] = 1;
      walk.push_back(i);
      i = nodes[static_cast<size_t>(i)].Parent;
    }
    if (i >= 0 && state[static_cast<size_t>(i)] == 1) {
      // walk.back() links to i, which is on this walk: a cycle.
      T3DSNode& cut = nodes[static_cast<size_t>(walk.back())];
      warnings.push_back("keyframer: node \"" + cut.Name + "\" closes a cycle of parents; it is taken as a root");
      cut.Parent = -1;
    }
    for (int32_t w : walk) state[static_cast<size_t>(w)] = 2;
  }
  // Parents before children: depth-first from the roots, without recursion.
  std::vector<std::vector<int32_t>> children(n);
  std::vector<int32_t> roots;
  for (size_t i = 0; i < n; ++i) {
    if (nodes[i].Parent >= 0)
      children[static_cast<size_t>(nodes[i].Parent)].push_back(static_cast<int32_t>(i));
    else
      roots.push_back(static_cast<int32_t>(i));
  }
  kf.FOrder.clear();
  kf.FOrder.reserve(n);
  std::vector<int32_t> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const int32_t i = stack.back();
    stack.pop_back();
    kf.FOrder.push_back(i);
    const auto& c = children[static_cast<size_t>(i)];
    stack.insert(stack.end(), c.rbegin(), c.rend());
  }
  // Cameras and spotlights aim at the target node of their name.
  std::unordered_map<std::string_view, int32_t> targets;
  for (size_t i = 0; i < n; ++i) {
    if (nodes[i].Kind == T3DSNodeKind::Target || nodes[i].Kind == T3DSNodeKind::LightTarget)
      targets.emplace(nodes[i].Name, static_cast<int32_t>(i));
  }
  for (T3DSNode& node : nodes) {
    if (node.Kind != T3DSNodeKind::Camera && node.Kind != T3DSNodeKind::Spotlight) continue;
    auto it = targets.find(node.Name);
    if (it != targets.end()) node.Target = it->second;
  }
  for (T3DSNode& node : nodes) {
    node.PositionTangents = SplineTangents(node.Position, 3, Component);
    node.ScaleTangents = SplineTangents(node.Scale, 3, Component);
    node.RollTangents = SplineTangents(node.Roll, 1, ScalarComponent);
    node.RotationPoints = RotationPoints(node.Rotation);
  }
}

T3DSNodeState NodeStateAt(const T3DSNode& node, double frame) {
  T3DSNodeState s;
  if (!node.Position.Keys.empty())
    EvaluateSpline(node.Position, node.PositionTangents, 3, frame, Component, s.Position);
  if (!node.Scale.Keys.empty())
    EvaluateSpline(node.Scale, node.ScaleTangents, 3, frame, Component, s.Scale);
  if (!node.Rotation.Keys.empty()) {
    const TQ q = RotationAt(node, frame);
    s.Rotation[0] = q.X, s.Rotation[1] = q.Y, s.Rotation[2] = q.Z, s.Rotation[3] = q.W;
  }
  for (const T3DSKeyHeader& k : node.Hide.Keys) {
    if (k.Frame > frame) break;
    s.Hidden = !s.Hidden;
  }
  return s;
}

std::vector<TMat4d> NodeWorldMatrices(const T3DSKeyframer& kf, double frame,
                                      std::vector<bool>* hidden) {
  const size_t n = kf.FNodes.size();
  std::vector<TMat4d> world(n);
  std::vector<T3DSNodeState> states(n);
  for (size_t i = 0; i < n; ++i) states[i] = NodeStateAt(kf.FNodes[i], frame);
  if (hidden) {
    hidden->assign(n, false);
    for (size_t i = 0; i < n; ++i) (*hidden)[i] = states[i].Hidden;
  }
  // Targets have no parents of their own in practice, but are evaluated in
  // the order like every node; a camera reads its target's world position,
  // which a target later in the order has not yet: take it from the target's
  // own chain first.
  auto targetPosition = [&](int32_t t, double out[3]) {
    TMat4d m;
    for (int32_t i = t; i >= 0; i = kf.FNodes[static_cast<size_t>(i)].Parent)
      m = Translation(states[static_cast<size_t>(i)].Position) * m;
    const double o[3] = {0, 0, 0};
    m.Apply(o, out);
  };
  for (int32_t i : kf.FOrder) {
    const T3DSNode& node = kf.FNodes[static_cast<size_t>(i)];
    const T3DSNodeState& s = states[static_cast<size_t>(i)];
    TMat4d local;
    if (node.Kind == T3DSNodeKind::Object) {
      TMat4d scale;
      scale.M[0] = s.Scale[0], scale.M[5] = s.Scale[1], scale.M[10] = s.Scale[2];
      local = Translation(s.Position) *
              RotationMatrix({s.Rotation[0], s.Rotation[1], s.Rotation[2], s.Rotation[3]}) *
              scale;
    } else {
      local = Translation(s.Position);
    }
    const TMat4d parent = node.Parent >= 0 ? world[static_cast<size_t>(node.Parent)] : TMat4d{};
    world[static_cast<size_t>(i)] = parent * local;
    if (node.Kind == T3DSNodeKind::Camera && node.Target >= 0) {
      double pos[3], target[3];
      const double o[3] = {0, 0, 0};
      world[static_cast<size_t>(i)].Apply(o, pos);
      targetPosition(node.Target, target);
      double roll = 0;
      if (!node.Roll.Keys.empty())
        EvaluateSpline(node.Roll, node.RollTangents, 1, frame, ScalarComponent, &roll);
      TMat4d aimed = CameraAim(pos, target, roll);
      aimed.M[12] = pos[0], aimed.M[13] = pos[1], aimed.M[14] = pos[2];
      world[static_cast<size_t>(i)] = aimed;
    }
  }
  return world;
}

namespace {

// The rotation of an orthonormal matrix block as a unit quaternion.
TQ QuatOfMatrix(const TMat4d& m) {
  const double* a = m.M;
  const double r00 = a[0], r11 = a[5], r22 = a[10];
  const double r01 = a[4], r02 = a[8], r10 = a[1], r12 = a[9], r20 = a[2], r21 = a[6];
  TQ q;
  const double trace = r00 + r11 + r22;
  if (trace > 0) {
    const double s = 2 * std::sqrt(trace + 1);
    q = {(r21 - r12) / s, (r02 - r20) / s, (r10 - r01) / s, s / 4};
  } else if (r00 > r11 && r00 > r22) {
    const double s = 2 * std::sqrt(1 + r00 - r11 - r22);
    q = {s / 4, (r01 + r10) / s, (r02 + r20) / s, (r21 - r12) / s};
  } else if (r11 > r22) {
    const double s = 2 * std::sqrt(1 + r11 - r00 - r22);
    q = {(r01 + r10) / s, s / 4, (r12 + r21) / s, (r02 - r20) / s};
  } else {
    const double s = 2 * std::sqrt(1 + r22 - r00 - r11);
    q = {(r02 + r20) / s, (r12 + r21) / s, s / 4, (r10 - r01) / s};
  }
  return Normalised(q);
}

// The inverse of a rigid matrix (rotation and translation).
TMat4d RigidInverse(const TMat4d& a) {
  TMat4d r;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.M[4 * col + row] = a.M[4 * row + col];
  for (int row = 0; row < 3; ++row)
    r.M[12 + row] = -(r.M[row] * a.M[12] + r.M[4 + row] * a.M[13] + r.M[8 + row] * a.M[14]);
  return r;
}

}  // namespace

std::vector<T3DSLocalTRS> NodeLocalTransforms(const T3DSKeyframer& kf, double frame,
                                              bool hideAsZeroScale) {
  const size_t n = kf.FNodes.size();
  std::vector<T3DSLocalTRS> out(n);
  std::vector<TMat4d> world;
  for (size_t i = 0; i < n; ++i) {
    const T3DSNode& node = kf.FNodes[i];
    const T3DSNodeState s = NodeStateAt(node, frame);
    T3DSLocalTRS& t = out[i];
    std::copy_n(s.Position, 3, t.T);
    if (node.Kind == T3DSNodeKind::Object) {
      std::copy_n(s.Rotation, 4, t.R);
      std::copy_n(s.Scale, 3, t.S);
    } else if (node.Kind == T3DSNodeKind::Camera && node.Target >= 0) {
      // The aim is a world rotation: taken into the parent's space, whose
      // own rotation cameras in practice do not have (parents of cameras
      // are rare); a parent's scale is not undone.
      if (world.empty()) world = NodeWorldMatrices(kf, frame);
      TMat4d local = world[i];
      if (node.Parent >= 0) local = RigidInverse(world[static_cast<size_t>(node.Parent)]) * local;
      const TQ q = QuatOfMatrix(local);
      t.R[0] = q.X, t.R[1] = q.Y, t.R[2] = q.Z, t.R[3] = q.W;
      t.T[0] = local.M[12], t.T[1] = local.M[13], t.T[2] = local.M[14];
    }
    if (hideAsZeroScale && s.Hidden) t.S[0] = t.S[1] = t.S[2] = 0;
  }
  return out;
}
