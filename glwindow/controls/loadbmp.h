// Loading a Windows bitmap file as a device-independent bitmap, with a
// palette to show it with.
#pragma once

#include <string>

#include "platform/win32.h"

// Loads the file (a Windows-1252 name, absolute or relative to the working
// directory) as a DIB section in its own bit depth and makes its palette:
// for 8 bits per pixel or fewer a 256-entry palette whose entry i is colour
// i of the file's colour table (black beyond the table), otherwise a
// halftone palette. Returns the bitmap and sets Pal; the caller owns both
// and deletes them with DeleteObject. A missing, unreadable or malformed
// file gives 0 and leaves Pal as it was. Pal may be 0 with a bitmap when no
// palette could be made.
HBITMAP LoadBMPFromFile(const std::string& FileName, HPALETTE& Pal);
