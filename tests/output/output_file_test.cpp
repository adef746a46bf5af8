// The one output routine: what a file name designates after a write that
// succeeded, failed part-way or was abandoned, and what it leaves beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "modellib/errors.h"
#include "modellib/io/output_file.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// The error a call raised, as "TYPE: MESSAGE", or "" when it raised none.
std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ModelError& e) {
    return e.TypeName() + ": " + e.Message();
  }
  return {};
}

const std::string kNew(100000, 'n');  // more than one stdio buffer

// Each row sets up the folder, writes kNew to "out.bin" (or what Target
// names) and checks what the folder then holds. The folder never holds a
// temporary afterwards, whatever happened.
TEST(OutputFile, WhatTheNameDesignatesAfterTheWrite) {
  struct Case {
    const char* Name;
    std::function<void(const TScratchDir&)> Setup;
    std::string Target;  // relative to the folder
    std::string Error;   // "" when the write succeeds; "@" stands for the full name
    std::function<void(const TScratchDir&)> Check;
    std::set<std::string> Files;  // the folder's entries afterwards
  };
  const auto content = [](const char* file, std::string expected) {
    return [file, expected](const TScratchDir& d) { EXPECT_EQ(ReadAll(d.File(file)), expected); };
  };
  const std::vector<Case> cases = {
      {"a new file", [](const TScratchDir&) {}, "out.bin", "", content("out.bin", kNew),
       {"out.bin"}},
      {"an older file replaced whole",
       [](const TScratchDir& d) { d.Write("out.bin", std::string(300000, 'o')); }, "out.bin", "",
       content("out.bin", kNew), {"out.bin"}},
      {"a user's own file named like a temporary is left alone",
       [](const TScratchDir& d) {
         d.Write("out.bin.partial", "mine");
         d.Write(".out.bin.tmp", "mine too");
       },
       "out.bin", "",
       [](const TScratchDir& d) {
         EXPECT_EQ(ReadAll(d.File("out.bin.partial")), "mine");
         EXPECT_EQ(ReadAll(d.File(".out.bin.tmp")), "mine too");
       },
       {"out.bin", "out.bin.partial", ".out.bin.tmp"}},
      {"a folder is refused", [](const TScratchDir& d) { fs::create_directory(d.Path() / "out.bin"); },
       "out.bin", "FileCreateError: Unable to create file \"@\": Is a directory",
       [](const TScratchDir& d) { EXPECT_TRUE(fs::is_directory(d.Path() / "out.bin")); },
       {"out.bin"}},
      {"a missing folder", [](const TScratchDir&) {}, "no/out.bin",
       "FileCreateError: Unable to create file \"@\": No such file or directory", nullptr, {}},
#ifndef _WIN32
      {"through a link the target is replaced and the link stays",
       [](const TScratchDir& d) {
         fs::create_directory(d.Path() / "real");
         d.Write("real/model.bin", "old");
         fs::create_symlink("real/model.bin", d.Path() / "out.bin");
       },
       "out.bin", "",
       [](const TScratchDir& d) {
         EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d.Path() / "out.bin")));
         EXPECT_EQ(fs::read_symlink(d.Path() / "out.bin"), "real/model.bin");
         EXPECT_EQ(ReadAll(d.File("real/model.bin")), kNew);
         EXPECT_EQ(Names(d.Path() / "real"), std::set<std::string>{"model.bin"});
       },
       {"out.bin", "real"}},
      {"a dangling link gets its target made",
       [](const TScratchDir& d) { fs::create_symlink("made.bin", d.Path() / "out.bin"); },
       "out.bin", "",
       [](const TScratchDir& d) {
         EXPECT_TRUE(fs::is_symlink(fs::symlink_status(d.Path() / "out.bin")));
         EXPECT_EQ(ReadAll(d.File("made.bin")), kNew);
       },
       {"out.bin", "made.bin"}},
      {"a link loop is refused",
       [](const TScratchDir& d) {
         fs::create_symlink("b.bin", d.Path() / "out.bin");
         fs::create_symlink("out.bin", d.Path() / "b.bin");
       },
       "out.bin", "FileCreateError: Unable to create file \"@\": Too many levels of symbolic links",
       nullptr, {"out.bin", "b.bin"}},
      {"the permissions of the replaced file carry over",
       [](const TScratchDir& d) {
         d.Write("out.bin", "old");
         fs::permissions(d.Path() / "out.bin", fs::perms(0640));
       },
       "out.bin", "",
       [](const TScratchDir& d) {
         EXPECT_EQ(fs::status(d.Path() / "out.bin").permissions(), fs::perms(0640));
       },
       {"out.bin"}},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TScratchDir dir;
    c.Setup(dir);
    const std::string name = dir.File(c.Target);
    std::string expected = c.Error;
    if (const size_t at = expected.find('@'); at != expected.npos) expected.replace(at, 1, name);
    EXPECT_EQ(ErrorOf([&] { WriteOutputFile(name, kNew); }), expected);
    if (c.Check) c.Check(dir);
    EXPECT_EQ(Names(dir.Path()), c.Files);
  }
}

// Written in pieces and abandoned (an exception on the way, say), the output
// leaves the old file as it was and nothing beside it.
TEST(OutputFile, AnAbandonedWriteLeavesTheOldFile) {
  const TScratchDir dir;
  const std::string name = dir.Write("out.glb", "old");
  {
    TOutputFile out(name);
    for (int i = 0; i < 10; ++i) out.Write(kNew);
    EXPECT_EQ(out.FileName(), name);
  }
  EXPECT_EQ(ReadAll(name), "old");
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.glb"});
}

#ifndef _WIN32
// A full disk, made by a file size limit in a child process (SIGXFSZ
// ignored, so the write fails with EFBIG instead of ending the process):
// the write fails with the file's name and the cause, the old file is
// whole and no temporary is left.
TEST(OutputFile, AFullDiskLeavesTheOldFileWhole) {
  const TScratchDir dir;
  const std::string old(3000, 'o');
  const std::string name = dir.Write("out.bin", old);
  const std::string report = dir.File("report.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = ErrorOf([&] { WriteOutputFile(name, kNew); });
    std::ofstream(report) << error;
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(ReadAll(report), "StreamWriteError: Stream write error on \"" + name +
                                 "\": File too large");
  EXPECT_EQ(ReadAll(name), old);
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"out.bin", "report.txt"}));
}

// A named pipe's reader gets the bytes and the pipe stays a pipe; a
// character device is written to, never renamed over (/dev/full shows the
// write reaching it: its error is reported).
TEST(OutputFile, PipesAndDevicesAreWrittenStraightThrough) {
  const TScratchDir dir;
  const std::string pipe = dir.File("pipe.glb");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadAll(pipe); });
  EXPECT_EQ(ErrorOf([&] { WriteOutputFile(pipe, kNew); }), "");
  reader.join();
  EXPECT_EQ(received, kNew);
  struct stat st;
  ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"pipe.glb"});

  EXPECT_EQ(ErrorOf([&] { WriteOutputFile("/dev/null", kNew); }), "");
  EXPECT_EQ(ErrorOf([&] { WriteOutputFile("/dev/full", kNew); }),
            "StreamWriteError: Stream write error on \"/dev/full\": No space left on device");
  for (const char* device : {"/dev/null", "/dev/full"}) {
    ASSERT_EQ(lstat(device, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
  }
}

// A file its owner made read-only is not replaced behind their back (root
// may write anything, so the case means nothing there).
TEST(OutputFile, AReadOnlyFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const TScratchDir dir;
  const std::string name = dir.Write("out.bin", "old");
  fs::permissions(name, fs::perms(0444));
  EXPECT_EQ(ErrorOf([&] { WriteOutputFile(name, kNew); }),
            "FileCreateError: Unable to create file \"" + name + "\": Permission denied");
  EXPECT_EQ(ReadAll(name), "old");
}
#endif

}  // namespace
