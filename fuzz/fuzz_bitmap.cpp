// Bitmap files on arbitrary bytes: LoadBMPFromFile and BitmapToRegion read
// the input written to a file (their only way in). Either may refuse it; none
// may crash, hang or allocate beyond what the headers and the picture-size
// limits allow. Beyond that: both accept or both refuse the same file, the
// region lies inside the picture, and every object made along the way is
// freed (the handle tables stay small).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/alloc_budget.h"
#include "glwindow/controls/bitmapregion.h"
#include "glwindow/controls/loadbmp.h"

namespace {

std::string ScratchFile() {
  char name[] = "/tmp/fuzz_bitmap-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) __builtin_trap();
  close(fd);
  return name;
}

void WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) __builtin_trap();
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<size_t>(n);
  }
  close(fd);
}

// Slot numbers of fresh handles: with nothing leaked they stay among the few
// slots one call uses at a time.
bool Leaked() {
  const HRGN region = CreateRectRgn(0, 0, 1, 1);
  const HDC dc = CreateCompatibleDC(0);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1);
  const bool leaked = (region & 0xFFFF) > 1000 || (dc & 0xFFFF) > 1000 || (block & 0xFFFF) > 1000;
  DeleteObject(region);
  DeleteDC(dc);
  GlobalFree(block);
  return leaked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAllocationBudget budget(size);
  static const std::string path = ScratchFile();
  static const bool removeAtExit = [] {
    std::atexit([] { unlink(path.c_str()); });
    return true;
  }();
  (void)removeAtExit;
  WriteAll(path, data, size);

  HPALETTE palette = 0;
  const HBITMAP bitmap = LoadBMPFromFile(path, palette);
  // The last byte, usually a pixel's, picks the tolerance.
  const BYTE tolerance = size ? data[size - 1] : 1;
  const HRGN region = BitmapToRegion(path, MakeColorRef(255, 0, 255), tolerance);
  if ((bitmap == 0) != (region == 0)) __builtin_trap();
  if (bitmap) {
    BITMAP info;
    if (GetObjectA(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) __builtin_trap();
    RECT box;
    if (GetRgnBox(region, &box) != NULLREGION &&
        (box.left < 0 || box.top < 0 || box.right > info.bmWidth || box.bottom > info.bmHeight))
      __builtin_trap();
    DeleteObject(region);
    DeleteObject(bitmap);
    DeleteObject(palette);
  }
  if (Leaked()) __builtin_trap();
  return 0;
}
