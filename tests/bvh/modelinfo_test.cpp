// modelinfo on the corpus's BVH files, run as a program: what it prints is
// what the file holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/bin/json_value.h"
#include "tests/bvh/bvh_plain.h"
#include "tests/tools/run_tool.h"

namespace {

#ifdef MODELINFO_PATH

// Compiled only when the build defines MODELINFO_PATH, and skipped when CorpusFiles finds no
// corpus. Each corpus file is read once by ReadPlainly and once by modelinfo with --json --full,
// and the two readings must agree on frames, bone names, parents and key counts.
TEST(BvhModelinfo, EveryCorpusFileLoads) {
  const auto files = bvhplain::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const bvhplain::Expected e = bvhplain::ReadPlainly(path);
    // A non-zero exit stops this file's checks at once, with what the program wrote to its error
    // stream as the message.
    const TToolRun run = RunTool(MODELINFO_PATH, {"--json", "--full", path});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const TJsonValue info = TJsonValue::Parse(run.Out);
    EXPECT_EQ(info["format"].Text, "bvh");
    EXPECT_EQ(info["type"].Text, "4");
    EXPECT_EQ(info["error"].Kind, TJsonValue::Null);
    ASSERT_EQ(info["skeletons"].Items.size(), 1u);
    const TJsonValue& s = info["skeletons"][0];
    // Numbers are compared as JSON text, so a declared count of 120 must print as exactly "120".
    EXPECT_EQ(s["frames"].Text, std::to_string(e.Frames));
    const auto& bones = s["bones"].Items;
    ASSERT_EQ(bones.size(), e.Names.size());
    for (size_t i = 0; i < bones.size(); ++i) {
      EXPECT_EQ(bones[i]["name"].Text, e.Names[i]);
      // ReadPlainly gives a root the empty parent name, and modelinfo must print null there rather
      // than an empty string.
      if (e.Parents[i].empty()) {
        EXPECT_EQ(bones[i]["parent"].Kind, TJsonValue::Null) << e.Names[i];
      } else {
        EXPECT_EQ(bones[i]["parent"].Text, e.Parents[i]) << e.Names[i];
      }
      EXPECT_EQ(bones[i]["translate_keys"].Text, std::to_string(e.Frames)) << e.Names[i];
      EXPECT_EQ(bones[i]["rotate_keys"].Text, std::to_string(e.Frames)) << e.Names[i];
      EXPECT_EQ(bones[i]["rotate_frames"].Items.size(), size_t(e.Frames)) << e.Names[i];
    }
    // The root's first keys hold the first frame line's values by channel name.
    const TJsonValue& t = bones[0]["translate_frames"][0];
    const TJsonValue& r = bones[0]["rotate_frames"][0];
    EXPECT_EQ(t["time"].Text, "1");
    EXPECT_EQ(r["time"].Text, "1");
    for (size_t k = 0; k < e.RootChannels.size(); ++k) {
      const std::string& c = e.RootChannels[k];
      // Channel names come lower-cased from ReadPlainly. A name holding "position" reads the first
      // translate key and any other reads the first rotate key, while its first letter picks the
      // element, so "zrotation" compares element 2 of the rotate key's bvh_value with the frame
      // value at the same k.
      const TJsonValue& p = c.find("position") != c.npos ? t["bvh_value"] : r["bvh_value"];
      const size_t axis = c[0] == 'x' ? 0 : c[0] == 'y' ? 1 : 2;
      EXPECT_FLOAT_EQ(std::stof(p[axis].Text), e.FirstFrame[k]) << c;
    }
  }
}

#endif

}  // namespace
