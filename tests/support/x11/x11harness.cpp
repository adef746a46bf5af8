/*
 * Implements the harness over one process-wide Xlib connection, opened on first use after starting
 * any server CRISTALLO_TEST_SERVER asks for and taking a per-display lock, with an error handler
 * that ignores every X error. On it rest window lookup by title through the window tree, property
 * and size-hint readers, ICCCM and EWMH style client messages, XTest keys, motion and buttons each
 * followed by XSync, pixel capture into packed 0xRRGGBB images and PNG files, and forked children
 * in their own process group with a timed wait.
 */
#include "x11harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/wait.h"
#include "tests/support/x11/own_server.h"

namespace x11harness {
namespace {

// Tests that use the display share one server: real input, focus and
// pixels of one test would reach another's windows. The first use of the
// harness takes an exclusive lock per display, held until the process ends,
// so such tests run one at a time even under ctest -j.
void LockDisplay() {
  // Non-alphanumeric characters of DISPLAY become underscores: ":99" gives
  // "/tmp/cristallo-x11-_99.lock".
  std::string name = "/tmp/cristallo-x11-";
  const char* display = std::getenv("DISPLAY");
  for (const char* p = display ? display : ""; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  name += ".lock";
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // flock blocks until the holder's process ends; O_CLOEXEC keeps programs run from here from
  // inheriting the descriptor.
  if (fd >= 0) flock(fd, LOCK_EX);  // the descriptor stays open: the lock lives on
}

Display* Dpy() {
  static Display* display = [] {
    // Order matters: the server must set DISPLAY before the lock name is built from it, and the
    // lock is taken before the connection opens.
    UseServerFromEnvironment();
    LockDisplay();
    return XOpenDisplay(nullptr);
  }();
  return display;
}

// Returning 0 lets Xlib carry on; its default handler ends the process, for instance on a
// BadWindow from a window that disappeared between queries.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

Display* D() {
  Display* d = Dpy();
  static bool once = false;
  if (d && !once) {
    once = true;
    XSetErrorHandler(IgnoreErrors);
  }
  return d;
}

::Window Root() {
  return DefaultRootWindow(D());
}
Atom Intern(const std::string& name) {
  return XInternAtom(D(), name.c_str(), False);
}

std::string Title(::Window w) {
  // _NET_WM_NAME is preferred; WM_NAME is read only when the former is missing or empty.
  std::string t = GetTextProperty(w, "_NET_WM_NAME");
  return t.empty() ? GetTextProperty(w, "WM_NAME") : t;
}

::Window Search(::Window parent, const std::string& title, int depth) {
  ::Window root, par, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(D(), parent, &root, &par, &children, &count)) return 0;
  ::Window found = 0;
  // Topmost first: the newest window of a title wins.
  for (unsigned i = count; i-- > 0 && !found;) {
    // A matching title on an unmapped window does not count, but that window's subtree is still
    // searched.
    if (Title(children[i]) == title && Viewable(children[i]))
      found = children[i];
    else if (depth > 0)
      found = Search(children[i], title, depth - 1);  // under a window manager's frame
  }
  if (children) XFree(children);
  return found;
}

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

bool Available() {
  return D() != nullptr;
}

void Sync() {
  if (D()) XSync(D(), False);
}

WindowId FindWindowByTitle(const std::string& title, int timeoutMs) {
  if (!D()) return 0;
  WindowId found = 0;
  // The tree is searched again on each poll, so a window that appears or is remapped during the
  // wait is found.
  WaitFor([&] { return (found = Search(Root(), title, 2)) != 0; }, timeoutMs);
  return found;
}

bool WindowExists(WindowId window) {
  XWindowAttributes a;
  return D() && XGetWindowAttributes(D(), window, &a) != 0;
}

bool Viewable(WindowId window) {
  XWindowAttributes a;
  return D() && XGetWindowAttributes(D(), window, &a) && a.map_state == IsViewable;
}

bool GetGeometry(WindowId window, Geometry* g) {
  XWindowAttributes a;
  if (!D() || !XGetWindowAttributes(D(), window, &a)) return false;
  ::Window child;
  // Translating the client origin to root coordinates gives its screen position even when a
  // manager's frame is its parent.
  XTranslateCoordinates(D(), window, Root(), 0, 0, &g->x, &g->y, &child);
  g->width = a.width;
  g->height = a.height;
  return true;
}

WindowId RootWindowId() {
  return D() ? Root() : 0;
}

Geometry ScreenGeometry() {
  Geometry g;
  if (D()) {
    g.width = DisplayWidth(D(), DefaultScreen(D()));
    g.height = DisplayHeight(D(), DefaultScreen(D()));
  }
  return g;
}

std::vector<long> GetLongProperty(WindowId window, const std::string& property) {
  std::vector<long> values;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // Xlib hands back format-32 data as an array of C long, even where long has 64 bits, so the
  // reinterpret below matches; up to 1<<20 longs are read and other formats give an empty vector.
  if (D() &&
      XGetWindowProperty(D(), window, Intern(property), 0, 1 << 20, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return values;
}

std::vector<std::string> GetAtomProperty(WindowId window, const std::string& property) {
  std::vector<std::string> names;
  // Each value is an atom id resolved to its name; ids XGetAtomName cannot name are dropped.
  for (long atom : GetLongProperty(window, property)) {
    char* name = XGetAtomName(D(), static_cast<Atom>(atom));
    if (name) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

std::string GetTextProperty(WindowId window, const std::string& property) {
  std::string text;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // Only 8-bit data counts as text, up to 1<<16 longs (256 KiB); a missing property gives an empty
  // string.
  if (D() &&
      XGetWindowProperty(D(), window, Intern(property), 0, 1 << 16, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return text;
}

bool GetSizeHints(WindowId window, SizeHints* hints) {
  XSizeHints h{};
  long supplied = 0;
  // The flags tell which fields the window set; fields it did not set are still copied as read.
  if (!D() || !XGetWMNormalHints(D(), window, &h, &supplied)) return false;
  hints->minSize = (h.flags & PMinSize) != 0;
  hints->maxSize = (h.flags & PMaxSize) != 0;
  hints->userPosition = (h.flags & USPosition) != 0;
  hints->minWidth = h.min_width;
  hints->minHeight = h.min_height;
  hints->maxWidth = h.max_width;
  hints->maxHeight = h.max_height;
  hints->x = h.x;
  hints->y = h.y;
  return true;
}

bool AcceptsDeleteWindow(WindowId window) {
  Atom* protocols = nullptr;
  int count = 0;
  bool found = false;
  if (D() && XGetWMProtocols(D(), window, &protocols, &count)) {
    const Atom del = Intern("WM_DELETE_WINDOW");
    for (int i = 0; i < count; ++i) found = found || protocols[i] == del;
    XFree(protocols);
  }
  return found;
}

// Sent straight to the window as the ICCCM close request a window manager sends; data.l[1] carries
// the timestamp.
void SendDeleteWindow(WindowId window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = Intern("WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(D(), window, False, NoEventMask, &e);
  Sync();
}

long AtomNamed(const std::string& name) {
  return D() ? static_cast<long>(Intern(name)) : 0;
}

// The message names `window` but goes to the root with substructure masks, which deliver it to the
// window manager; data beyond five values is dropped.
void SendRootMessage(WindowId window, const std::string& type, const std::vector<long>& data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = Intern(type);
  e.xclient.format = 32;
  for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
  XSendEvent(D(), Root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  Sync();
}

void ResizeWindow(WindowId window, int width, int height) {
  XResizeWindow(D(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  Sync();
}

void MoveWindow(WindowId window, int x, int y) {
  XMoveWindow(D(), window, x, y);
  Sync();
}

std::vector<WindowId> ChildWindows(WindowId window) {
  std::vector<WindowId> out;
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!D() || !XQueryTree(D(), window, &root, &parent, &children, &count)) return out;
  out.assign(children, children + count);
  if (children) XFree(children);
  return out;
}

std::vector<Rect> ShapeRectangles(WindowId window, bool input) {
  std::vector<Rect> out;
  int event = 0, error = 0;
  if (!D() || !XShapeQueryExtension(D(), &event, &error)) return out;
  int count = 0, ordering = 0;
  XRectangle* rects =
      XShapeGetRectangles(D(), window, input ? ShapeInput : ShapeBounding, &count, &ordering);
  for (int i = 0; i < count; ++i)
    out.push_back(Rect{rects[i].x, rects[i].y, rects[i].width, rects[i].height});
  if (rects) XFree(rects);
  return out;
}

void Focus(WindowId window) {
  // RevertToPointerRoot: if the window goes away, the focus falls back to the pointer root.
  XSetInputFocus(D(), window, RevertToPointerRoot, CurrentTime);
  Sync();
}

WindowId FocusedWindow() {
  ::Window focus = 0;
  int revert;
  XGetInputFocus(D(), &focus, &revert);
  return focus == PointerRoot ? 0 : focus;
}

namespace {
void Key(const std::string& name, bool down) {
  const KeySym sym = XStringToKeysym(name.c_str());
  const KeyCode code = XKeysymToKeycode(D(), sym);
  XTestFakeKeyEvent(D(), code, down ? True : False, CurrentTime);
  // Each fake event is synced so that it has reached the server before the caller goes on.
  Sync();
}
}  // namespace

void KeyDown(const std::string& keysym) {
  Key(keysym, true);
}
void KeyUp(const std::string& keysym) {
  Key(keysym, false);
}
void KeyTap(const std::string& keysym) {
  Key(keysym, true);
  Key(keysym, false);
}

void MoveTo(int x, int y) {
  XTestFakeMotionEvent(D(), DefaultScreen(D()), x, y, CurrentTime);
  Sync();
}

void ButtonDown(int button) {
  XTestFakeButtonEvent(D(), static_cast<unsigned>(button), True, CurrentTime);
  Sync();
}

void ButtonUp(int button) {
  XTestFakeButtonEvent(D(), static_cast<unsigned>(button), False, CurrentTime);
  Sync();
}

void Drag(int button, int x0, int y0, int x1, int y1, int steps) {
  MoveTo(x0, y0);
  ButtonDown(button);
  // Integer steps end exactly on the target: from (100,100) to (140,100) in 4 steps the pointer
  // visits x = 110, 120, 130 and 140.
  for (int i = 1; i <= steps; ++i) MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  ButtonUp(button);
}

void PointerPosition(int* x, int* y) {
  ::Window root, child;
  int wx, wy;
  unsigned mask;
  XQueryPointer(D(), Root(), &root, &child, x, y, &wx, &wy, &mask);
}

bool ReadWindowPixels(WindowId window, Image* image) {
  XWindowAttributes a;
  if (!D() || !XGetWindowAttributes(D(), window, &a)) return false;
  XImage* x = XGetImage(D(), window, 0, 0, static_cast<unsigned>(a.width),
                        static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!x) return false;
  // Scales one channel to 0..255: mask 0xF800 gives shift 11 and max 31, so a field of 16 becomes
  // 16*255/31 = 131; a zero mask gives 0.
  const auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / max);
  };
  image->width = a.width;
  image->height = a.height;
  image->rgb.resize(static_cast<std::size_t>(a.width) * a.height);
  for (int y = 0; y < a.height; ++y)
    for (int xx = 0; xx < a.width; ++xx) {
      const unsigned long p = XGetPixel(x, xx, y);
      // Packed as 0xRRGGBB, row by row from the top-left corner.
      image->rgb[static_cast<std::size_t>(y) * a.width + xx] = (channel(p, x->red_mask) << 16) |
                                                               (channel(p, x->green_mask) << 8) |
                                                               channel(p, x->blue_mask);
    }
  XDestroyImage(x);
  return true;
}

bool SavePng(const Image& image, const std::string& path) {
  png_image png;
  // The simplified libpng API needs the structure zeroed with only version set; a row stride of 0
  // means rows are packed tightly.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(image.rgb.size() * 3);
  for (std::uint32_t p : image.rgb) {
    bytes.push_back(static_cast<std::uint8_t>(p >> 16));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
    bytes.push_back(static_cast<std::uint8_t>(p));
  }
  return png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

bool LoadPng(const std::string& path, Image* image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  // With the format set to RGB, PNG_IMAGE_SIZE is width*height*3 bytes.
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return false;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.clear();
  // Triplets are packed back into 0xRRGGBB, the layout ReadWindowPixels produces.
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    image->rgb.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 |
                         bytes[i + 2]);
  return true;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs,
             const std::function<void()>& step) {
  return WaitUntil(condition, timeoutMs, step);
}

int StartChild(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leads its own process group so WaitChild can kill whatever it started with
    // kill(-pid).
    setpgid(0, 0);
    body();
    // exit runs atexit handlers in the child too; EndChildren's owner check keeps them from ending
    // the shared server.
    std::exit(0);
  }
  setpgid(pid, pid);  // also here, so the group exists whoever runs first
  return static_cast<int>(pid);
}

ChildResult WaitChild(int pid, int timeoutMs) {
  ChildResult result;
  int status = 0;
  // Polled with WNOHANG so the deadline holds; status is filled in only once the child has been
  // reaped.
  const bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
  if (!ended) {
    // The whole group is killed first, then the pid itself, and a blocking waitpid reaps it before
    // its status is read.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    result.timedOut = true;
  }
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

bool AnswerBox(WindowId box, const std::string& keysym, int timeoutMs) {
  // Until the box is no longer viewable, each step focuses it again, taps the key and pauses 200
  // ms, so a key lost before the box took input is sent again.
  return WaitFor([&] { return !Viewable(box); }, timeoutMs,
                 [&] {
                   Focus(box);
                   KeyTap(keysym);
                   Pause(200);
                 });
}

}  // namespace x11harness
