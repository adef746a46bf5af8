// What every program shares on its command line: --help and --version, and
// file names shown as the system gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/version.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"
#include "tools/support/describe_text.h"

namespace {

struct TProgram {
  const char* Name;
  const char* Path;
};
const TProgram kPrograms[] = {{"modelinfo", MODELINFO_PATH},
                              {"modelconv", MODELCONV_PATH},
                              {"modelshot", MODELSHOT_PATH},
                              {"make_cristallo", MAKE_CRISTALLO_PATH},
                              {"viewer", VIEWER_PATH}};

// The viewer included: --help must answer without opening anything (a
// viewer that started would sit at its question until the timeout).
TEST(CommandLine, EveryProgramAnswersHelpAndVersion) {
  for (const TProgram& p : kPrograms) {
    SCOPED_TRACE(p.Name);
    const TProgramRun help = RunProgram(p.Path, {"--help"}, 20000);
    EXPECT_EQ(help.Exit, 0) << help.Err;
    EXPECT_EQ(help.Out.rfind(std::string("usage: ") + p.Name, 0), 0u) << help.Out;
    const TProgramRun version = RunProgram(p.Path, {"--version"}, 20000);
    EXPECT_EQ(version.Exit, 0) << version.Err;
    EXPECT_EQ(version.Out, std::string(p.Name) + " " + CRISTALLO_VERSION + "\n");
  }
}

// A named model that is not there, or that no reader takes, and a bad
// --frame are refused before the viewer opens anything.
TEST(CommandLine, ViewerRefusesAModelItCannotShow) {
  TScratchDir scratch;
  const std::string other = scratch.Write("walk.obj", "v 0 0 0\n");
  const std::string missing = (scratch.Path() / "città.3ds").string();
  const struct {
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {{missing}, missing + ": no such file"},
      {{other}, "no reader for this ending (read are .3ds, .txt, .ms3d, .bin, .bvh)"},
      {{"--frame", "x", missing}, "--frame wants a frame number, not \"x\""},
      {{"--frame=inf", missing}, "--frame wants a frame number, not \"inf\""},
      {{"--frame"}, "--frame needs a value"},
      {{scratch.Path().string()}, "is a directory"},
      {{"--fit", missing, missing}, "one model at a time"},
      {{"--zoom"}, "unknown option --zoom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Err);
    const TProgramRun run = RunProgram(VIEWER_PATH, c.Args, 20000);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
  }
}

TEST(CommandLine, FileNamesKeepTheirUtf8AndOnlyStrayBytesAreConverted) {
  const struct {
    std::string Name, Shown;
  } cases[] = {
      {"città/modèllo.3ds", "città/modèllo.3ds"},
      {"\xe6\xa8\xa1\xe5\x9e\x8b.bin", "\xe6\xa8\xa1\xe5\x9e\x8b.bin"},  // CJK
      {"\xf0\x9f\x8e\xb2.txt", "\xf0\x9f\x8e\xb2.txt"},                  // U+1F3B2
      {"citt\xe0.3ds", "città.3ds"},                                     // a Windows-1252 name
      {"\xc3", "Ã"},                                                      // cut sequence
      {"\xed\xa0\x80", "í\xc2\xa0\xe2\x82\xac"},                          // a surrogate is not UTF-8
      {"\xc0\xaf", "À¯"},                                                 // overlong
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shown);
    EXPECT_EQ(FileNameText(c.Name), c.Shown);
  }
  // As a tool shows it.
  TScratchDir scratch;
  const std::string missing = (scratch.Path() / "città" / "modèllo.3ds").string();
  const TProgramRun run = RunProgram(MODELINFO_PATH, {missing});
  EXPECT_EQ(run.Err, "modelinfo: " + missing + ": no such file\n");
}

}  // namespace
