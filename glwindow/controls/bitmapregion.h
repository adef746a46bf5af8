// Turning a bitmap file into a window region: every pixel that is not of a
// transparent colour.
#pragma once

#include <string>

#include "platform/win32.h"

// Rectangles are gathered in a movable memory block that grows by this many
// at a time; every 2000 of them become a region merged into the result.
inline constexpr int ALLOC_UNIT = 100;

// The region of the picture's opaque pixels, in picture coordinates ((0, 0)
// the top-left pixel as seen), made of one-pixel-high runs. A pixel is
// transparent when each of its channels lies between the transparent
// colour's (red in bits 0-7, green 8-15, blue 16-23 of TransColor) and that
// value plus Tolerance (at most 255): the range widens upwards only. The
// caller owns the region; a picture without opaque pixels gives an empty
// region. 0 when the file cannot be loaded or the working bitmaps cannot be
// made; nothing is left allocated then.
HRGN BitmapToRegion(const std::string& BmpName, COLORREF TransColor, BYTE Tolerance);
