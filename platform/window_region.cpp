// Window regions: a window takes over a region and is shaped to it.
#include "platform/backend.h"
#include "platform/internal/bands.h"

using namespace platform;
using namespace platform::internal;

int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  Window* w = FindWindow(hwnd);
  if (!w || (region != 0 && !FindRegion(region))) {
    SetLastError(!w ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_HANDLE);
    return 0;
  }
  if (region != 0) {
    // The window owns the region from now on: its handle is retired.
    auto object = GdiObjects().Remove(region);
    w->shape = std::make_unique<Bands>(std::move(static_cast<Region&>(*object).bands));
  } else {
    w->shape.reset();
  }
  backend::ApplyNativeShape(*w);
  if (redraw) Invalidate(*w, nullptr, true);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
  Window* w = FindWindow(hwnd);
  Region* r = FindRegion(region);
  if (!w || !r || !w->shape) return ERROR;
  r->bands = *w->shape;
  return r->bands.empty() ? NULLREGION : r->bands.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
