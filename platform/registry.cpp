// The handle tables and the lookups every other part of the layer uses.
#include "platform/internal/objects.h"

namespace platform::internal {

// The tables live for the whole process and are never destroyed: window
// procedures and static destructors of other modules may still look handles
// up while the process exits.
HandleTable<Window>& Windows() {
  static auto* table = new HandleTable<Window>;
  return *table;
}
HandleTable<DeviceContext>& DeviceContexts() {
  static auto* table = new HandleTable<DeviceContext>;
  return *table;
}
HandleTable<GdiObject>& GdiObjects() {
  static auto* table = new HandleTable<GdiObject>;
  return *table;
}
HandleTable<Cursor>& Cursors() {
  static auto* table = new HandleTable<Cursor>;
  return *table;
}
HandleTable<GLContext>& GLContexts() {
  static auto* table = new HandleTable<GLContext>;
  return *table;
}
HandleTable<GlobalBlock>& GlobalBlocks() {
  static auto* table = new HandleTable<GlobalBlock>;
  return *table;
}

Window* FindWindow(HWND hwnd) {
  return Windows().Get(hwnd, HandleKind::Window);
}
DeviceContext* FindDC(HDC hdc) {
  return DeviceContexts().Get(hdc, HandleKind::DeviceContext);
}
Cursor* FindCursor(HANDLE handle) {
  return Cursors().Get(handle, HandleKind::Cursor);
}
GLContext* FindGLContext(HGLRC handle) {
  return GLContexts().Get(handle, HandleKind::GLContext);
}
GdiObject* FindGdiObject(HGDIOBJ handle) {
  return GdiObjects().GetAny(handle);
}
Bitmap* FindBitmap(HBITMAP handle) {
  return static_cast<Bitmap*>(GdiObjects().Get(handle, GdiKind(OBJ_BITMAP)));
}
Palette* FindPalette(HPALETTE handle) {
  return static_cast<Palette*>(GdiObjects().Get(handle, GdiKind(OBJ_PAL)));
}
Region* FindRegion(HRGN handle) {
  return static_cast<Region*>(GdiObjects().Get(handle, GdiKind(OBJ_REGION)));
}

Window* WindowOfDC(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  return dc ? FindWindow(dc->window) : nullptr;
}

bool IsSelfOrAncestor(HWND ancestor, HWND hwnd) {
  for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent))
    if (w->handle == ancestor) return true;
  return false;
}

HWND TopLevelOf(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  while (w && w->parent) {
    Window* parent = FindWindow(w->parent);
    if (!parent) break;
    w = parent;
  }
  return w ? w->handle : 0;
}

}  // namespace platform::internal
