// make_cristallo: writes the viewer's sample model, a quartz cluster: hexagonal
// prisms with pyramidal tips, clear quartz and amethyst, growing out of a rock.
//
// The file is built from fixed numbers only (no clock, no random seed), so the
// same program writes the same bytes; vertex coordinates are rounded to
// 1/1024 of a unit so that last-bit differences of sin and cos between math
// libraries do not reach the file.
//
// Sizing, for the viewer's fixed camera: the library loads the model at scale
// 0.25 with the file's Z as up, the scene is moved by (0, -8, -80) and seen
// with a 45 degree field of view, which shows 2 * 80 * tan(22.5) = 66 units of
// height at that distance. The cluster stands on the file's ground plane
// (Z = 0) and is 132 units tall, so it fills half the window height; its
// centre, 66 units up, must sit 32 units above the view's centre line
// (8 / 0.25), which the pivots below arrange.
//
// Pivots: every object's keyframer pivot is (0, 34, 34), a point on the
// cluster's vertical axis 34 units up (the cluster's footprint is centred on
// X = 0, Y = 34). The library subtracts a pivot without exchanging its Y and Z
// as it does for vertices; with equal Y and Z that makes no difference, so the
// whole cluster moves as one: down by 34 (centre at 32 above the line) and
// back to Y = 0 in depth (the cluster stays 80 units away, well inside the
// far plane at 100).
//
// Faces wind counter-clockwise seen from outside, as modelling programs write
// them; each flat face of a crystal has a smoothing group of its own (sharp
// facets), the rock one group for all (smooth).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "modellib/readers/chunks_3ds.h"
#include "modellib/types.h"
#include "modellib/version.h"
#include "tools/support/file_3ds.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr double kCentreY = 34;       // the footprint's centre in the file's Y
constexpr float kPivot = 34;          // pivot Y and Z (see above)
constexpr double kGrid = 1.0 / 1024;  // coordinate rounding

struct TVec {
  double X = 0, Y = 0, Z = 0;
};
TVec operator+(TVec a, TVec b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
TVec operator*(double s, TVec a) {
  return {s * a.X, s * a.Y, s * a.Z};
}
TVec Cross(TVec a, TVec b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
TVec Unit(TVec a) {
  double l = std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
  return (1 / l) * a;
}

T3DPoint Snap(TVec v) {
  auto q = [](double x) { return static_cast<float>(std::nearbyint(x / kGrid) * kGrid); };
  return {q(v.X), q(v.Y), q(v.Z)};
}

// A fixed pseudo-random value in [-1, 1] for a pair of integers.
double Noise(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return (h & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
}

uint16_t Add(T3DSObjectDesc& o, TVec v) {
  o.Vertices.push_back(Snap(v));
  return static_cast<uint16_t>(o.Vertices.size() - 1);
}

void Face(T3DSObjectDesc& o, uint16_t a, uint16_t b, uint16_t c, uint32_t smoothing) {
  o.Faces.push_back({a, b, c, 7});
  o.Smoothing.push_back(smoothing);
}

// The rock: an irregular dome, elliptical in plan, with a flat bottom.
constexpr double kRockA = 46, kRockB = 38, kRockH = 24;
constexpr int kRockSegments = 32, kRockRings = 6;

T3DSObjectDesc Rock() {
  T3DSObjectDesc o;
  o.Name = "Roccia";
  std::vector<std::vector<uint16_t>> ring(kRockRings);
  for (int j = 0; j < kRockRings; ++j) {
    const double phi = (kPi / 2) * j / kRockRings;
    for (int i = 0; i < kRockSegments; ++i) {
      const double theta = 2 * kPi * i / kRockSegments;
      const double n = 1 + 0.12 * Noise(i, j) + 0.06 * Noise(i / 4, 100 + j);
      TVec p{kRockA * n * std::cos(phi) * std::cos(theta),
             kCentreY + kRockB * n * std::cos(phi) * std::sin(theta),
             j == 0 ? 0.0 : kRockH * n * std::sin(phi)};
      ring[j].push_back(Add(o, p));
    }
  }
  const uint16_t top = Add(o, {0, kCentreY, kRockH * 1.05});
  const uint16_t bottom = Add(o, {0, kCentreY, 0});
  for (int i = 0; i < kRockSegments; ++i) {
    const int k = (i + 1) % kRockSegments;
    for (int j = 0; j + 1 < kRockRings; ++j) {
      Face(o, ring[j][i], ring[j][k], ring[j + 1][k], 1);
      Face(o, ring[j][i], ring[j + 1][k], ring[j + 1][i], 1);
    }
    Face(o, ring[kRockRings - 1][i], ring[kRockRings - 1][k], top, 1);
    Face(o, bottom, ring[0][k], ring[0][i], 2);
  }
  std::vector<uint16_t> all(o.Faces.size());
  for (size_t f = 0; f < all.size(); ++f) all[f] = static_cast<uint16_t>(f);
  o.Groups = {{"Roccia", all}};
  return o;
}

// The rock's surface height above (x, y), without its irregularity.
double RockTop(double x, double y) {
  double e =
      1 - (x / kRockA) * (x / kRockA) - ((y - kCentreY) / kRockB) * ((y - kCentreY) / kRockB);
  return e > 0 ? kRockH * std::sqrt(e) : 0;
}

struct TCrystal {
  const char* Name;
  const char* Material;
  double X, Y;     // foot on the rock, relative to the footprint's centre
  double Azimuth;  // direction of the lean, degrees from +X
  double Lean;     // degrees from upright
  double Length;   // of the prism, from the foot
  double Radius;   // of the hexagon's corners
  double Tip;      // height of the pyramid
  double Twist;    // turn of the hexagon about the axis, degrees
};

// A hexagonal prism from a foot sunk into the rock, with a pyramidal tip.
T3DSObjectDesc Crystal(const TCrystal& c) {
  T3DSObjectDesc o;
  o.Name = c.Name;
  const double az = c.Azimuth * kPi / 180, lean = c.Lean * kPi / 180;
  const TVec d{std::sin(lean) * std::cos(az), std::sin(lean) * std::sin(az), std::cos(lean)};
  const TVec u = Unit(Cross(d, std::abs(d.Z) < 0.9 ? TVec{0, 0, 1} : TVec{1, 0, 0}));
  const TVec v = Cross(d, u);
  const double x = c.X, y = kCentreY + c.Y;
  // Deep enough that the low side of a leaning foot stays inside the rock.
  const TVec foot{x, y, RockTop(x, y) - 4 - c.Radius * std::sin(lean) * 1.2};
  std::vector<uint16_t> base, top;
  for (int k = 0; k < 6; ++k) {
    const double t = (60.0 * k + c.Twist) * kPi / 180;
    const TVec r = c.Radius * std::cos(t) * u + c.Radius * std::sin(t) * v;
    base.push_back(Add(o, foot + r));
    top.push_back(Add(o, foot + c.Length * d + r));
  }
  const uint16_t apex = Add(o, foot + (c.Length + c.Tip) * d);
  for (int k = 0; k < 6; ++k) {
    const int n = (k + 1) % 6;
    Face(o, base[k], base[n], top[n], 1u << k);
    Face(o, base[k], top[n], top[k], 1u << k);
    Face(o, top[k], top[n], apex, 1u << (6 + k));
  }
  for (int k = 1; k + 1 < 6; ++k) Face(o, base[0], base[k + 1], base[k], 1u << 12);
  std::vector<uint16_t> all(o.Faces.size());
  for (size_t f = 0; f < all.size(); ++f) all[f] = static_cast<uint16_t>(f);
  o.Groups = {{c.Material, all}};
  return o;
}

// The main crystal reaches kHeight; the others lean out around it.
const TCrystal kCrystals[] = {
    {"Quarzo01", "Quarzo", 0, 0, 0, 3, 91, 11.875, 22, 10},
    {"Quarzo02", "Quarzo", 12, 5, 20, 22, 70, 8.75, 15, 25},
    {"Quarzo03", "Quarzo", -13, 4, 160, 26, 62, 8.125, 14, 5},
    {"Quarzo04", "Quarzo", 4, -12, 280, 20, 74, 9.375, 16, 40},
    {"Quarzo05", "Quarzo", -6, 13, 110, 30, 52, 6.875, 12, 15},
    {"Quarzo06", "Quarzo", 22, -8, 340, 42, 40, 6.25, 10, 0},
    {"Quarzo07", "Quarzo", -24, -6, 200, 45, 36, 5.625, 9, 30},
    {"Quarzo08", "Quarzo", 18, 16, 50, 48, 30, 5, 8, 12},
    {"Quarzo09", "Quarzo", -20, 17, 130, 50, 28, 5, 8, 50},
    {"Ametista01", "Ametista", 8, 10, 70, 14, 58, 7.5, 13, 35},
    {"Ametista02", "Ametista", -9, -10, 235, 24, 54, 7.5, 12, 20},
    {"Ametista03", "Ametista", 28, 4, 10, 55, 26, 5, 7, 8},
    {"Ametista04", "Ametista", -30, 6, 175, 58, 24, 4.375, 7, 44},
    {"Ametista05", "Ametista", 2, -24, 265, 52, 30, 5, 8, 18},
};

T3DSFileDesc Cluster() {
  T3DSFileDesc file;
  file.MasterScale = 1.0f;
  T3DSMaterialDesc rock, quartz, amethyst;
  rock.Name = "Roccia";
  rock.Ambient = {58, 50, 44};
  rock.Diffuse = {128, 110, 94};
  rock.Specular = {40, 40, 40};
  quartz.Name = "Quarzo";
  quartz.Ambient = {170, 180, 195};
  quartz.Diffuse = {225, 235, 250};
  quartz.Specular = {255, 255, 255};
  quartz.TransparencyPercent = 40;
  amethyst.Name = "Ametista";
  amethyst.Ambient = {80, 40, 110};
  amethyst.Diffuse = {175, 105, 225};
  amethyst.Specular = {255, 255, 255};
  amethyst.TransparencyPercent = 30;
  file.Materials = {rock, quartz, amethyst};
  file.Objects.push_back(Rock());
  for (const TCrystal& c : kCrystals) file.Objects.push_back(Crystal(c));
  file.Pivots.assign(file.Objects.size(), T3DPoint{0, kPivot, kPivot});
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--version") {
    std::printf("make_cristallo %s\n", CRISTALLO_VERSION);
    return 0;
  }
  const bool help = arg == "--help" || arg == "-h";
  if (argc != 2 || help || (arg.size() > 1 && arg[0] == '-')) {
    std::fprintf(help ? stdout : stderr,
                 "usage: make_cristallo OUTPUT.3ds\n"
                 "Writes the viewer's sample model (viewer/cristallo1.3ds): a quartz cluster\n"
                 "on a rock, the same bytes on every run.\n"
                 "Options: --help (this text), --version (the program's version).\n");
    return help ? 0 : 2;
  }
  const std::string bytes = Write3DS(Cluster());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_cristallo: %s: cannot write\n", argv[1]);
    return 1;
  }
  return 0;
}
