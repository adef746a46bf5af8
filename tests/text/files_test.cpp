// File existence, reading a whole file, and copying a stream into memory.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "modellib/io/error_base.h"
#include "modellib/io/stream.h"
#include "tests/support/scratch_dir.h"

namespace {

// Each test gets its own scratch directory; Write puts a file with the given bytes in it and
// returns the file's path.
class TextFiles : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    return FScratch.Write(name, bytes);
  }

  TScratchDir FScratch;
  // Members are initialised in declaration order, so FScratch is built before FDir reads its path;
  // swapping the two lines would read an unbuilt object.
  const std::string FDir = FScratch.Path().string();
};

TEST_F(TextFiles, FileExistsOnlyForFiles) {
  const std::string file = Write("model.txt", "x");
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(Write("empty.bin", "")));
  EXPECT_FALSE(FileExists(FDir));  // a directory
  EXPECT_FALSE(FileExists(FDir + "/missing.txt"));
  EXPECT_FALSE(FileExists(""));
  // The part before the NUL names a real file, so true here would mean the name was cut at the NUL
  // instead of rejected.
  EXPECT_FALSE(FileExists(file + std::string(1, '\0') + "x"));
#ifndef _WIN32  // symbolic links need a privilege there
  std::filesystem::create_symlink(file, FDir + "/link.txt");
  EXPECT_TRUE(FileExists(FDir + "/link.txt"));
#endif
}

TEST_F(TextFiles, OpenReadHoldsTheWholeFile) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7));
  TByteStream stream = OpenRead(Write("data.bin", bytes));
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.Bytes(), bytes);
  EXPECT_EQ(OpenRead(Write("empty.bin", "")).Size(), 0);
}

TEST_F(TextFiles, OpenReadFailures) {
  const std::string missing = FDir + "/missing.3ds";
  const std::string unreadable = Write("locked.3ds", "x");
#ifdef _WIN32
  const bool locked = false;  // no permission bit there keeps the owner from reading
#else
  chmod(unreadable.c_str(), 0);
  // chmod to 0 clears every permission bit, but root still opens the file, so the unreadable case
  // is skipped then.
  const bool locked = geteuid() != 0;  // root reads it anyway
#endif
  // The empty name and the directory must fail like a missing file, with the name quoted as given.
  for (const std::string& name : {missing, FDir, std::string(), unreadable}) {
    if (name == unreadable && !locked) continue;
    try {
      (void)OpenRead(name);
      ADD_FAILURE() << name;
    } catch (const FileOpenError& e) {
      EXPECT_EQ(e.TypeName(), "FileOpenError");
      EXPECT_EQ(e.Message(), "Unable to open file \"" + name + "\"");
    }
  }
}

TEST(LoadIntoMemory, CopiesFromTheStartAndStaysAtZero) {
  // The 9-byte source holds a NUL and sits at position 6, yet the copy must hold all 9 bytes:
  // LoadIntoMemory copies from the start, not from the position.
  TByteStream source(std::string("head\0tail", 9));
  source.SetPosition(6);
  TByteStream copy = LoadIntoMemory(source);
  EXPECT_EQ(copy.Position(), 0);
  EXPECT_EQ(copy.Bytes(), source.Bytes());
  TByteStream empty;
  EXPECT_EQ(LoadIntoMemory(empty).Size(), 0);
}

}  // namespace
