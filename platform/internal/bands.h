// Region arithmetic on banded rectangle lists, the form Win32 and X keep
// regions in: rectangles grouped in bands of equal top and bottom, bands from
// the top down without overlapping, rectangles within a band from left to
// right neither overlapping nor touching, and two touching bands never
// holding the same rectangles side by side (they are merged into one). Every
// region has exactly one such form, so two regions are equal exactly when
// their lists are. Right and bottom edges lie outside.
#pragma once

#include <span>
#include <vector>

#include "platform/types.h"

namespace platform::internal {

using Bands = std::vector<RECT>;

enum class SetOp { And, Or, Xor, Diff };

// The union of the rectangles; empty and inverted ones add nothing.
Bands BandsFromRects(std::span<const RECT> rects);
// a op b. Runs in time proportional to the bands of both; bands of one side
// that lie above or below every band of the other are copied, not merged.
Bands CombineBands(const Bands& a, const Bands& b, SetOp op);
// a := a op b. The bands of `a` that lie wholly above every band of `b` are
// left where they are, so adding rectangles below a large region (as a region
// is built a batch of rows at a time) costs only the rows near them.
void CombineBandsInPlace(Bands& a, const Bands& b, SetOp op);
bool BandsContain(const Bands& bands, int x, int y);
// The bounding box; all zero when empty.
RECT BandsBox(const Bands& bands);
bool SameBands(const Bands& a, const Bands& b);

}  // namespace platform::internal
