/*
 * Picks one monitor rectangle from the RandR 1.5 monitor list. ChooseMonitor keeps monitors of
 * positive size and drops any that strictly encloses another. From what is left it takes the
 * primary monitor, then the one under the pointer, then the first one. Without RandR 1.5, or when
 * the list is empty or fails, it returns the whole screen at the origin.
 */
#include "platform/x11/monitors.h"

#include <X11/extensions/Xrandr.h>

#include <vector>

namespace platform::backend::x11 {
namespace {

// Edges are inclusive, so two equal areas each enclose the other.
bool Encloses(const MonitorArea& outer, const MonitorArea& inner) {
  return outer.x <= inner.x && outer.y <= inner.y &&
         outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

// The right and bottom edges are exclusive: x = m.x + m.width is already outside.
bool Holds(const MonitorArea& m, int x, int y) {
  return x >= m.x && y >= m.y && x < m.x + m.width && y < m.y + m.height;
}

bool HasMonitors(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &event, &error)) return false;
  if (!XRRQueryVersion(display, &major, &minor)) return false;
  return major > 1 || (major == 1 && minor >= 5);
}

}  // namespace

MonitorArea ChooseMonitor(Display* display, int screen) {
  const ::Window root = RootWindow(display, screen);
  const MonitorArea whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
  // The static runs the check once, against the first display passed. Later calls reuse that
  // answer whatever display they pass.
  static const bool available = HasMonitors(display);
  if (!available) return whole;

  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
  if (!info) return whole;
  struct Candidate {
    MonitorArea area;
    bool primary;
  };
  std::vector<Candidate> all;
  for (int i = 0; i < count; ++i)
    if (info[i].width > 0 && info[i].height > 0)
      all.push_back({{info[i].x, info[i].y, info[i].width, info[i].height}, info[i].primary != 0});
  XRRFreeMonitors(info);

  std::vector<Candidate> monitors;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // An area is an aggregate when it encloses another area that does not enclose it back. For
    // example, {0,0,3840,1080} encloses {1920,0,1920,1080} and is dropped. Two identical monitors
    // enclose each other, so both are kept.
    bool aggregate = false;
    for (std::size_t j = 0; j < all.size() && !aggregate; ++j)
      aggregate = j != i && Encloses(all[i].area, all[j].area) &&
                  !Encloses(all[j].area, all[i].area);
    if (!aggregate) monitors.push_back(all[i]);
  }
  if (monitors.empty()) return whole;
  for (const Candidate& m : monitors)
    if (m.primary) return m.area;

  ::Window rootReturn, child;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  if (XQueryPointer(display, root, &rootReturn, &child, &x, &y, &wx, &wy, &mask))
    for (const Candidate& m : monitors)
      if (Holds(m.area, x, y)) return m.area;
  // The pointer query failed or the pointer is outside every monitor: the first monitor left is
  // the answer.
  return monitors.front().area;
}

}  // namespace platform::backend::x11
