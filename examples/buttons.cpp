// Opens the framework's window with two hover image buttons of different
// shapes, a disc and a star, and prints every WM_COMMAND the window receives
// and every change of the face a button shows ("disc: hover").
// For checking the buttons by hand:
//
//   buttons
//
// Move the pointer over a button to light it up, press to see its pressed
// face, release over it to click. Clicks on a button's cut-away corners go
// to the window behind it. Escape or closing the window ends the program.
//
// The faces are written at start into a fresh folder under the system's
// temporary folder (removed at the end) as 24-bit bitmap files, with magenta
// (255, 0, 255) wherever the button is to be cut away.
#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "glwindow/controls/hoverbutton.h"
#include "glwindow/glwindow.h"
#include "modellib/version.h"

namespace {

constexpr int kDiscId = 101, kStarId = 102;
constexpr std::uint32_t kCutAway = 0xFF00FF;  // 0x00RRGGBB

// ---- Face pictures -----------------------------------------------------------

// A 24-bit bitmap file of `width` x `height` whose pixel (x, y), counted from
// the top, is colour(x, y) as 0x00RRGGBB.
bool WriteBmp(const std::string& path, int width, int height,
              const std::function<std::uint32_t(int, int)>& colour) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = static_cast<std::uint32_t>(stride * height);
  std::vector<std::uint8_t> out;
  auto u16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  out.push_back('B');
  out.push_back('M');
  u32(54 + pixels);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<std::uint32_t>(width));
  u32(static_cast<std::uint32_t>(height));
  u16(1);
  u16(24);
  u32(0);
  u32(pixels);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = height - 1; y >= 0; --y) {  // bottom-up
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      out.push_back(static_cast<std::uint8_t>(c));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
      out.push_back(static_cast<std::uint8_t>(c >> 16));
    }
    out.resize(out.size() + static_cast<std::size_t>(stride - width * 3), 0);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && ok;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  t = std::fmin(1.0, std::fmax(0.0, t));
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// How a face is lit: body colour, and light from the top-left (raised) or
// from below (pressed, its light pushed one pixel down and right). Every face
// keeps the normal face's outline: the window's shape is cut from that one,
// so a shifted outline would let the cut-away colour show along an edge.
struct Look {
  std::uint32_t body;
  bool pressed;
};

// A disc with a dark rim and a soft highlight.
std::uint32_t Disc(int x, int y, const Look& look) {
  constexpr double kSize = 96, r = kSize / 2 - 1;
  const double ox = x + 0.5 - kSize / 2, oy = y + 0.5 - kSize / 2;
  const double d = std::sqrt(ox * ox + oy * oy);
  if (d > r) return kCutAway;
  if (d > r - 3) return Mix(look.body, 0x000000, 0.6);
  const double shift = look.pressed ? 1 : 0;
  const double dx = ox - shift, dy = oy - shift;
  const double light = look.pressed ? (dy / r) : -(dx + dy) / (2 * r);
  return light > 0 ? Mix(look.body, 0xFFFFFF, light * 0.55)
                   : Mix(look.body, 0x000000, -light * 0.45);
}

// A five-pointed star with a dark outline.
bool InStar(double px, double py, double cx, double cy, double outer, double inner) {
  // Point in polygon over the ten corners.
  double xs[10], ys[10];
  for (int i = 0; i < 10; ++i) {
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const double radius = i % 2 ? inner : outer;
    xs[i] = cx + radius * std::cos(angle);
    ys[i] = cy + radius * std::sin(angle);
  }
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++)
    if ((ys[i] > py) != (ys[j] > py) &&
        px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
      inside = !inside;
  return inside;
}

std::uint32_t Star(int x, int y, const Look& look) {
  constexpr double kSize = 110, outer = 54, inner = 23;
  const double c = kSize / 2, cy = c + 4;
  if (!InStar(x + 0.5, y + 0.5, c, cy, outer, inner)) return kCutAway;
  if (!InStar(x + 0.5, y + 0.5, c, cy, outer - 4, inner - 2)) return Mix(look.body, 0x000000, 0.6);
  const double shift = look.pressed ? 1 : 0;
  const double px = x + 0.5 - shift, py = y + 0.5 - shift;
  const double light = look.pressed ? (py - cy) / outer : -((px - c) + (py - cy)) / (2 * outer);
  return light > 0 ? Mix(look.body, 0xFFFFFF, light * 0.6) : Mix(look.body, 0x000000, -light * 0.4);
}

// Writes the normal, hover and pressed faces of one button type.
bool WriteFaces(const std::string& prefix, int size, std::uint32_t (*shape)(int, int, const Look&),
                std::uint32_t body, std::uint32_t hover) {
  const Look looks[3] = {{body, false}, {hover, false}, {Mix(body, 0x000000, 0.25), true}};
  const char letters[3] = {'N', 'H', 'P'};
  for (int i = 0; i < 3; ++i)
    if (!WriteBmp(prefix + letters[i] + ".BMP", size, size,
                  [&](int x, int y) { return shape(x, y, looks[i]); }))
      return false;
  return true;
}

// ---- The window ------------------------------------------------------------------

LRESULT PrintCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  std::printf("WM_COMMAND hwnd=%08llX wParam=%llu lParam=%lld (%s)\n",
              static_cast<unsigned long long>(ValueFromHandle(hwnd)),
              static_cast<unsigned long long>(wParam), static_cast<long long>(lParam),
              id == kDiscId   ? "disc"
              : id == kStarId ? "star"
                              : "?");
  std::fflush(stdout);
  (void)msg;
  return 0;
}

void NoMenu() {}

// A new, empty folder of our own under the system's temporary folder; empty
// on failure.
std::string MakeFolder() {
  std::random_device random;
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  for (int attempt = 0; !ec && attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "buttons-%08x", static_cast<unsigned>(random()));
    const std::filesystem::path folder = base / name;
    if (std::filesystem::create_directory(folder, ec)) return folder.string();
  }
  return {};
}

struct Watched {
  const char* name;
  HWND button;
  std::uintptr_t mode;  // the last one printed
};

// Prints the face each button shows when it changes, as its mode says. Where
// the faces cannot be seen (a window system that does not show child windows
// over OpenGL), this still tells what the buttons make of the pointer.
void PrintFaceChanges(std::vector<Watched>& buttons) {
  static const char* const kFaces[] = {"none", "normal", "hover", "pressed"};
  for (Watched& w : buttons) {
    const std::uintptr_t mode = ValueFromHandle(GetPropA(w.button, HoverMode));
    if (mode == w.mode) continue;
    w.mode = mode;
    std::printf("%s: %s\n", w.name, mode < std::size(kFaces) ? kFaces[mode] : "?");
    std::fflush(stdout);
  }
}

HWND CreateButton(const std::string& prefix, int id, int x, int y) {
  BMPType = prefix;
  return CreateWindowExA(0, szHoverClass, "", WS_CHILD | WS_VISIBLE, x, y, 0, 0, hWindow,
                         HandleFromValue<HMENU>(static_cast<std::uintptr_t>(id)), GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (arg == "--version") {
      std::printf("buttons %s\n", CRISTALLO_VERSION);
      return 0;
    }
    const bool help = argc == 2 && (arg == "--help" || arg == "-h");
    std::fprintf(help ? stdout : stderr,
                 "usage: buttons\n"
                 "Opens a window with two hover image buttons. Options: --help, --version.\n");
    return help ? 0 : 2;
  }
  const std::string folder = MakeFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "buttons: cannot make a folder for the faces\n");
    return 1;
  }
  const std::string disc = folder + "/disc", star = folder + "/star";
  if (!WriteFaces(disc, 96, Disc, 0x2D6FD2, 0x55A0FF) ||
      !WriteFaces(star, 110, Star, 0xE0A020, 0xFFD84A)) {
    std::fprintf(stderr, "buttons: cannot write the faces into %s\n", folder.c_str());
    std::filesystem::remove_all(folder);
    return 1;
  }
  std::printf("faces in %s\n", folder.c_str());

  // WM_COMMAND reaches the application through the menu hook.
  ShowMenuBar = true;
  CreateMenuBar = NoMenu;
  CreateMouseMenu = NoMenu;
  GetInputCommand = PrintCommand;
  OGLWindowSetting(ARROW, "", GENERIC, "");
  CreateOGLWindow("buttons", 400, 260, 32, false);
  std::vector<Watched> buttons = {{"disc", CreateButton(disc, kDiscId, 60, 80), 0},
                                  {"star", CreateButton(star, kStarId, 230, 70), 0}};
  std::printf("window %08llX: hover, press and click the buttons; Escape ends.\n",
              static_cast<unsigned long long>(ValueFromHandle(hWindow)));
  std::fflush(stdout);

  while (Active) {
    glViewport(0, 0, Width, Height);
    glClearColor(0.16f, 0.18f, 0.22f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SetGLMsg();
    if (Active) PrintFaceChanges(buttons);
    SwapBuffers(DCWindow);
    // Nothing to do until the next message: spare the processor.
    MSG pending;
    if (!PeekMessageA(&pending, 0, 0, 0, PM_NOREMOVE))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  DeleteOGLWindow();
  std::filesystem::remove_all(folder);
  return 0;
}
