// Pictures are read from regular files only: what is not one is refused at
// once, and a named pipe with no writer never blocks the caller.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/win32.h"

namespace {

TEST(PictureFiles, OnlyRegularFilesAreRead) {
  char folder[] = "/tmp/platform-files-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pipe = std::string(folder) + "/pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string name;
    DWORD bitmapError;
    DWORD cursorError;
  };
  const Case cases[] = {
      {pipe, ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER},
      {folder, ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER},
      {std::string(folder) + "/missing", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(LoadImageA(0, c.name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), 0u);
    EXPECT_EQ(GetLastError(), c.bitmapError);
    SetLastError(0);
    EXPECT_EQ(LoadCursorFromFileA(c.name.c_str()), 0u);
    EXPECT_EQ(GetLastError(), c.cursorError);
  }
  unlink(pipe.c_str());
  rmdir(folder);
}

}  // namespace
