// Region objects: creation from rectangles and region data, combination,
// hit testing and reading back.
#include <algorithm>
#include <cstring>

#include "platform/internal/bands.h"
#include "platform/internal/objects.h"

namespace platform::internal {
namespace {

HRGN NewRegion(Bands bands) {
  auto region = std::make_unique<Region>();
  region->bands = std::move(bands);
  return GdiObjects().Add(std::move(region), GdiKind(OBJ_REGION));
}

// Classifies by band count: 0 gives NULLREGION, 1 gives SIMPLEREGION and more give COMPLEXREGION.
int TypeOf(const Bands& bands) {
  return bands.empty() ? NULLREGION : bands.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Only the identity transform is accepted.
bool Identity(const XFORM& t) {
  return t.eM11 == 1 && t.eM12 == 0 && t.eM21 == 0 && t.eM22 == 1 && t.eDx == 0 && t.eDy == 0;
}

}  // namespace
}  // namespace platform::internal

using namespace platform;
using namespace platform::internal;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // Swapped corners are normalised, so (10, 10, 0, 0) gives the same region as (0, 0, 10, 10).
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
         std::max(top, bottom)};
  return NewRegion(BandsFromRects(std::span<const RECT>(&r, 1)));
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD count, const RGNDATA* data) {
  if (!data || count < sizeof(RGNDATAHEADER) || (transform && !Identity(*transform))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RGNDATAHEADER header;
  // The header is copied out of the caller's bytes rather than read in place.
  std::memcpy(static_cast<void*>(&header), data, sizeof header);
  // The rectangles must lie within the `count` bytes the caller vouches for.
  if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES ||
      header.nCount > (count - sizeof(RGNDATAHEADER)) / sizeof(RECT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<RECT> rects(header.nCount);
  if (!rects.empty())
    std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + sizeof(RGNDATAHEADER),
                rects.size() * sizeof(RECT));
  return NewRegion(BandsFromRects(rects));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  Region* d = FindRegion(dest);
  Region* a = FindRegion(src1);
  if (!d || !a) return ERROR;
  // RGN_COPY never looks at `src2`, so it may be any handle.
  if (mode == RGN_COPY) {
    if (d != a) d->bands = a->bands;
    return TypeOf(d->bands);
  }
  Region* b = FindRegion(src2);
  if (!b) return ERROR;
  SetOp op;
  switch (mode) {
    case RGN_AND:
      op = SetOp::And;
      break;
    case RGN_OR:
      op = SetOp::Or;
      break;
    case RGN_XOR:
      op = SetOp::Xor;
      break;
    case RGN_DIFF:
      op = SetOp::Diff;
      break;
    default:
      return ERROR;
  }
  // In-place combination is used only when dest is src1 and not src2. In every other case a fresh
  // result is computed from both sources before dest is overwritten.
  if (d == a && d != b)
    CombineBandsInPlace(d->bands, b->bands, op);
  else
    d->bands = CombineBands(a->bands, b->bands, op);
  return TypeOf(d->bands);
}

// An unknown handle reports FALSE rather than an error.
BOOL PtInRegion(HRGN region, int x, int y) {
  Region* r = FindRegion(region);
  return r && BandsContain(r->bands, x, y) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* ra = FindRegion(a);
  Region* rb = FindRegion(b);
  return ra && rb && SameBands(ra->bands, rb->bands) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
  Region* r = FindRegion(region);
  if (!r || !box) return ERROR;
  *box = BandsBox(r->bands);
  return TypeOf(r->bands);
}

// With null `data` returns the bytes needed: the header plus one RECT per band. A buffer smaller
// than that gets 0.
DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data) {
  Region* r = FindRegion(region);
  if (!r) return 0;
  const std::size_t rectBytes = r->bands.size() * sizeof(RECT);
  const std::size_t needed = sizeof(RGNDATAHEADER) + rectBytes;
  if (!data) return static_cast<DWORD>(needed);
  if (count < needed) return 0;
  RGNDATAHEADER header;
  header.dwSize = sizeof(RGNDATAHEADER);
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(r->bands.size());
  header.nRgnSize = static_cast<DWORD>(rectBytes);
  header.rcBound = BandsBox(r->bands);
  std::memcpy(static_cast<void*>(data), &header, sizeof header);
  if (rectBytes)
    std::memcpy(reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER), r->bands.data(), rectBytes);
  return count;
}
