// Cursors and icons: the shared system ones and those loaded from files.
#include <map>
#include <vector>

#include "platform/backend.h"
#include "platform/iconfile.h"
#include "platform/internal/whole_file.h"

using namespace platform;
using namespace platform::internal;

namespace {

// The system cursor identifiers LoadCursorA accepts. Any other value, including -1 for a string
// name, gives handle 0.
bool KnownCursorId(int id) {
  switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32516:
    case 32640:
    case 32641:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
    case 32651:
      return true;
    default:
      return false;
  }
}

// The system icons are drawn here: a small window picture whose title bar
// colour tells them apart.
CursorImage SystemIconImage(int id) {
  // A 32x32 ARGB picture, transparent outside the window frame, with its hot spot in the centre.
  constexpr int kSide = 32;
  std::uint32_t bar = 0xFF2060C0u;     // application: blue
  if (id == 32513) bar = 0xFFC02020u;  // hand (error): red
  if (id == 32514) bar = 0xFF2090C0u;  // question
  if (id == 32515) bar = 0xFFE0B000u;  // exclamation: amber
  CursorImage image;
  image.width = image.height = kSide;
  image.hotX = image.hotY = kSide / 2;
  image.argb.assign(kSide * kSide, 0);
  // The frame covers rows 3 to 28 and columns 2 to 29, with a dark one-pixel outline. Rows 4 to 9
  // form the title bar.
  for (int y = 3; y < kSide - 3; ++y)
    for (int x = 2; x < kSide - 2; ++x) {
      const bool edge = y == 3 || y == kSide - 4 || x == 2 || x == kSide - 3;
      image.argb[static_cast<std::size_t>(y * kSide + x)] =
          edge ? 0xFF202020u : (y < 10 ? bar : 0xFFF8F8F8u);
    }
  return image;
}

// One shared handle per (id, icon) pair. When the stored handle no longer finds a cursor, a new
// one is made and stored. Only icons get a drawn picture; system cursors carry just their id.
HANDLE SharedSystem(int id, bool icon) {
  static std::map<std::pair<int, bool>, HANDLE> loaded;
  HANDLE& slot = loaded[{id, icon}];
  if (!FindCursor(slot)) {
    auto cursor = std::make_unique<Cursor>();
    cursor->systemId = id;
    cursor->isIcon = icon;
    cursor->shared = true;
    if (icon) cursor->image = SystemIconImage(id);
    slot = Cursors().Add(std::move(cursor), HandleKind::Cursor);
  }
  return slot;
}

// Integer resource identifiers are carried in the pointer value; string names give -1.
int ResourceId(LPCSTR name) {
  return IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<std::uintptr_t>(name)) : -1;
}

// Shared system handles report success but are never removed. Other cursors release their native
// cursor first, while `c` is still valid, then leave the table.
BOOL Destroy(HANDLE handle) {
  Cursor* c = FindCursor(handle);
  if (!c) return FALSE;
  if (c->shared) return TRUE;
  backend::DestroyNativeCursor(*c);
  Cursors().Remove(handle);
  return TRUE;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  const int id = ResourceId(name);
  if (instance != 0 || !KnownCursorId(id)) return 0;
  return SharedSystem(id, false);
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  const int id = ResourceId(name);
  // Icons accept only the five identifiers that SystemIconImage tells apart.
  if (instance != 0 || id < 32512 || id > 32516) return 0;
  return SharedSystem(id, true);
}

HCURSOR LoadCursorFromFileA(LPCSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // Icon files are small; anything beyond a few megabytes is not one.
  constexpr std::uint64_t kLimit = 4u << 20;
  std::vector<std::uint8_t> bytes;
  switch (ReadWholeFile(fileName, kLimit, bytes)) {
    case FileRead::Read:
      break;
    case FileRead::CannotOpen:
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    case FileRead::Refused:
    case FileRead::Failed:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  std::optional<CursorImage> image = DecodeIconFile(bytes);
  if (!image) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto cursor = std::make_unique<Cursor>();
  cursor->image = std::move(*image);
  // File cursors are not shared, so DestroyCursor removes them.
  return Cursors().Add(std::move(cursor), HandleKind::Cursor);
}

BOOL DestroyCursor(HCURSOR cursor) {
  return Destroy(cursor);
}
BOOL DestroyIcon(HICON icon) {
  return Destroy(icon);
}
