// BVH and MilkShape files load the same whatever the user's locale: modelinfo
// run under C and under two locales whose decimal separator is the comma
// prints the same. The two locales are compiled into a scratch folder that
// only the children see (LOCPATH); this process's own locale never changes.
#ifndef _WIN32  // locales built with localedef, chosen through the environment
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/msa_text.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

// The build supplies the path of the modelinfo program as a macro.
const std::string kModelInfo = MODELINFO_PATH;
// Both locales must use a decimal comma, which TheLocalesReallyUseTheDecimalComma checks;
// otherwise identical output would prove nothing.
const std::vector<std::string> kCommaLocales = {"it_IT.UTF-8", "de_DE.UTF-8"};

class FilesInEveryLocale : public testing::Test {
 protected:
  // Runs once before the suite. "it_IT.UTF-8" becomes localedef -i it_IT -f UTF-8, with output to
  // the folder FDir/it_IT.UTF-8.
  static void SetUpTestSuite() {
    FDir = std::make_unique<TScratchDir>();
    for (const std::string& locale : kCommaLocales) {
      const std::string name = locale.substr(0, locale.find('.'));
      const TProgramRun run = RunProgram(
          "/usr/bin/localedef", {"-c", "-i", name, "-f", "UTF-8", FDir->File(locale)}, 120000);
      // With -c, localedef may exit nonzero on warnings and still write the locale. A failure
      // counts only when LC_NUMERIC is missing. Errors go into FError, and each test asserts that
      // FError is empty before it runs.
      if (run.Exit != 0 && !std::filesystem::exists(FDir->File(locale) + "/LC_NUMERIC"))
        FError += "localedef " + name + ": " + run.Err;
    }
  }
  // FDir must live until the last child has read LOCPATH.
  static void TearDownTestSuite() { FDir.reset(); }

  // modelinfo --json --full on the file with LC_ALL set for it alone.
  static TProgramRun InLocale(const std::string& locale, const std::string& path) {
    // env sets LC_ALL and LOCPATH for the child alone; LOCPATH makes glibc look up locales in the
    // scratch folder.
    return RunProgram("/usr/bin/env", {"LC_ALL=" + locale, "LOCPATH=" + FDir->Path().string(),
                                       kModelInfo, "--json", "--full", path});
  }

  // The C run is the reference. Its ASSERT returns only from this helper, so the caller still goes
  // on to its next file.
  static void ExpectSameEverywhere(const std::string& path) {
    SCOPED_TRACE(path);
    const TProgramRun c = InLocale("C", path);
    ASSERT_EQ(c.Exit, 0) << c.Err;
    for (const std::string& locale : kCommaLocales) {
      const TProgramRun run = InLocale(locale, path);
      EXPECT_EQ(run.Exit, 0) << locale << ": " << run.Err;
      EXPECT_EQ(run.Err, c.Err) << locale;
      // The whole output must match; EXPECT_TRUE keeps long outputs out of the failure message.
      EXPECT_TRUE(run.Out == c.Out) << locale << ": the output differs from C's";
    }
  }

  static inline std::unique_ptr<TScratchDir> FDir;
  static inline std::string FError;
};

TEST_F(FilesInEveryLocale, TheLocalesReallyUseTheDecimalComma) {
  ASSERT_TRUE(FError.empty()) << FError << " (scripts/install-deps.sh installs the locale sources)";
  for (const std::string& locale : kCommaLocales) {
    const TProgramRun run = RunProgram(
        "/usr/bin/env",
        {"LC_ALL=" + locale, "LOCPATH=" + FDir->Path().string(), "locale", "decimal_point"});
    EXPECT_EQ(run.Out, ",\n") << locale << ": " << run.Err;
  }
}

TEST_F(FilesInEveryLocale, FilesBuiltInCode) {
  ASSERT_TRUE(FError.empty()) << FError;
  TScratchDir dir;
  // The numbers cover negatives, a leading dot (.25), an exponent (2.0e1) and long fractions,
  // forms whose parsing depends on the decimal separator.
  const std::string bvh =
      "HIERARCHY\nROOT Hips\n{\n OFFSET 0.5 -1.25 2.0e1\n"
      " CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
      " JOINT Arm\n {\n  OFFSET 1.5 .25 -0.125\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
      "  End Site\n  {\n   OFFSET 0.0 1.0 0.0\n  }\n }\n}\n"
      "MOTION\nFrames: 2\nFrame Time: 0.033333\n"
      "0.1 2.5 -3.75 10.5 -20.25 30.125 1.5 2.5 3.5\n"
      "-0.1 2.6 -3.8 11.5 -21.25 31.125 -1.5 -2.5 -3.5\n";
  using namespace msa;
  Mesh mesh;
  mesh.Vertices = {"0 0.5 -1.25 3.0 0.25 0.75 0", "0 1.5 0.5 0 1 0.5 1",
                   "0 -0.5 2.25 1.125 0.5 0.5 -1"};
  mesh.Normals = {"0.0 0.6 0.8"};
  Material material;
  material.Ambient = "0.2 0.3 0.4 1.0";
  material.Diffuse = "0.8 0.7 0.6 0.5";
  material.Strength = "0.750000";
  const Bone root{
      "\"root\"", "\"\"", "8 1.5 -2.25 3.0 0.1 0.2 0.3", {"1.0 0.5 0.5 0.5"}, {"2.5 0.1 -0.2 0.3"}};
  const Bone child{"\"child\"", "\"root\"", "8 0.25 1.0 -0.5 -0.4 0.5 0.6", {}, {}};
  const std::string txt =
      kHead + Meshes({mesh}) + Materials({material}) + Bones({root, child}) + kTail;
  // Each written file goes through the C run and both comma locales.
  ExpectSameEverywhere(dir.Write("arm.bvh", bvh));
  ExpectSameEverywhere(dir.Write("model.txt", txt));
}

TEST_F(FilesInEveryLocale, CorpusFiles) {
  ASSERT_TRUE(FError.empty()) << FError;
  const char* corpus = std::getenv("CRISTALLO_CORPUS_DIR");
  // The corpus is optional; without it the test is skipped, not failed.
  if (!corpus || !*corpus) GTEST_SKIP() << "no corpus";
  int files = 0;
  for (const char* folder : {"bvh", "msa"}) {
    std::error_code ec;
    // The error_code overload turns a missing folder into no entries instead of an exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(corpus) + "/" + folder, ec)) {
      ExpectSameEverywhere(entry.path().string());
      ++files;
    }
  }
  // An empty corpus is a skip, so it is not mistaken for a pass.
  if (files == 0) GTEST_SKIP() << "no BVH or MilkShape files in the corpus";
}

}  // namespace

#endif
