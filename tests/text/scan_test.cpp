// The scanning helpers of the text readers give exactly what the text
// primitives give: the same lines, the same fields, the same 32-bit numbers
// and the same errors.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "modellib/io/error_base.h"
#include "modellib/io/fields.h"
#include "modellib/io/file_bytes.h"
#include "modellib/io/lines.h"
#include "modellib/io/numbers.h"
#include "modellib/io/stream.h"
#include "tests/support/reference_fields.h"
#include "tests/support/scratch_dir.h"

namespace {

// Collects every line TTextLines yields as an owned string. After each push it checks that Index()
// gives the zero-based position of the line just returned: after the first Next, out.size() is 1
// and Index() must be 0.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  TTextLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    out.emplace_back(line);
    EXPECT_EQ(lines.Index(), int64_t(out.size()) - 1);
  }
  return out;
}

TEST(TextScan, LinesAsLoadLinesSplitsThem) {
  // The last sample is built with an explicit length of five, so the NUL byte and the bytes after
  // it stay in the string instead of ending the literal there.
  for (std::string text :
       std::vector<std::string>{"", "a", "a\n", "a\r\n", "a\rb", "a\n\rb", "\n\n", "a\r\n\r\nb\r",
                                "x\r\r\n y \n", std::string("n\0ul\n", 5)}) {
    // Each sample is split twice, by LoadLines over a TByteStream and by the Lines helper. The
    // line count and every line must match, across \n, \r\n, a lone \r, \n\r, empty input and
    // trailing breaks.
    TByteStream stream(text);
    TLineList expected = LoadLines(stream);
    std::vector<std::string> got = Lines(text);
    ASSERT_EQ(int64_t(got.size()), expected.Count()) << text;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[int64_t(i)]) << text;
  }
  // A two-line text checks the position queries between calls to Next.
  TTextLines lines("ab\ncd\r\n");
  std::string_view line;
  ASSERT_TRUE(lines.Next(line));
  EXPECT_FALSE(lines.AtEnd());
  // "ab\ncd\r\n" is seven bytes. The first line took "ab" and its "\n", three bytes, which leaves
  // the four bytes of "cd\r\n".
  EXPECT_EQ(lines.RemainingBytes(), 4u);
  ASSERT_TRUE(lines.Next(line));
  // AtEnd turns true once the last line and its \r\n are taken. The Next that follows yields no
  // empty line after the final break.
  EXPECT_TRUE(lines.AtEnd());
  EXPECT_FALSE(lines.Next(line));
}

// Every way of keeping fields gives the reference rules' fields, including
// TLineFields asked out of order (an index below one already read).
TEST(TextScan, FieldsFollowTheReferenceRules) {
  // The samples cover blanks, commas with and without spaces, empty fields at the start, middle
  // and end, tabs, quoted fields with doubled quotes, an unclosed quote, a quote inside a bare
  // word, and the bytes 0x01 and 0x7f. The expected fields come from ReferenceFields, not from
  // literals here.
  const std::vector<std::string> lines = {"",
                                          "   ",
                                          "1 2 3",
                                          "1,2,3",
                                          " 1 , 2 ,3 ",
                                          "1,,3",
                                          ",1",
                                          "1,2,",
                                          "1,2, ",
                                          "a ",
                                          "a,",
                                          ",",
                                          ",,",
                                          " , ",
                                          "\t-1.5\t2e3,",
                                          "x\"y z",
                                          "  \"Box 01\"  3 , -1 ",
                                          "\"a b\",c",
                                          "\"q\"\"uo\"te",
                                          "\"open",
                                          "a\"\"b",
                                          "\"\"",
                                          "1\x01,2\x7f"};
  // views and byIndex live outside the loop, so each line reuses them through SplitFieldViews and
  // Reset. A field left over from the previous line would show up as a wrong count or a wrong
  // field.
  TFieldViews views;
  TLineFields byIndex;
  for (const std::string& line : lines) {
    const std::vector<std::string> expected = ReferenceFields(line);
    EXPECT_EQ(SplitFields(line).FItems, expected) << line;
    SplitFieldViews(line, views);
    ASSERT_EQ(views.Count(), int64_t(expected.size())) << line;
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(views[int64_t(k)], expected[k]) << line;
    // Indexing one past the last field must throw, even on lines with no fields, where Count() is
    // 0.
    EXPECT_THROW(views[views.Count()], ListIndexError);

    TFieldScanner scanner(line);
    // decoded is one caller-owned string, passed to every Next call and kept across the whole
    // loop.
    std::string decoded;
    std::string_view field;
    size_t k = 0;
    while (scanner.Next(field, decoded)) {
      // Stops at the first surplus field rather than reading expected past its end.
      ASSERT_LT(k, expected.size()) << line;
      EXPECT_EQ(field, expected[k++]) << line;
    }
    // k must equal the expected count, so the scanner also yields no fewer fields than the
    // reference.
    EXPECT_EQ(k, expected.size()) << line;

    byIndex.Reset(line);
    // The first pass reads from the last field down, so every request after the first is below an
    // index already read. The second pass reads upward. On a line with no fields the countdown
    // loop does nothing.
    for (size_t f = expected.size(); f-- > 0;) EXPECT_EQ(byIndex[int64_t(f)], expected[f]) << line;
    for (size_t f = 0; f < expected.size(); ++f)
      EXPECT_EQ(byIndex[int64_t(f)], expected[f]) << line;
    EXPECT_THROW(byIndex[int64_t(expected.size())], ListIndexError) << line;
    EXPECT_THROW(byIndex[-1], ListIndexError) << line;
  }
}

// Runs ParseFileFloat (narrowed to float) and ParseFloat32 on the same text. If the reference
// throws, its message is kept, and ParseFloat32 must throw the same message. If the reference
// succeeds, ParseFloat32 must succeed with the same bits.
void ExpectSameFloat(const std::string& text) {
  float expected = 0;
  std::string expectedError;
  try {
    expected = static_cast<float>(ParseFileFloat(text));
  } catch (const ConversionError& e) {
    expectedError = e.Message();
  }
  try {
    const float got = ParseFloat32(text);
    EXPECT_EQ(expectedError, "") << text;
    // Bit patterns are compared, so -0 differs from +0, and a NaN matches a NaN with the same bits
    // even though == between NaNs is false.
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected)) << text;
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.Message(), expectedError) << text;
  }
}

TEST(TextScan, NumbersAsParseFileFloatConvertsThem) {
  for (const char* text :
       {"0", "-0", "+0", "-0.000", "1.", ".5", "-.5", "+.5", ".", "-", "", "1e3", "1.5E-2", "1,5",
        "1.2.3", " 1", "1 ", "0.1", "0.3", "123456.789", "-179.99999", "9999999999999999999",
        "99999999999999999999", "0.0000000000000000001", "1234567890.123456789",
        // Halfway between two floats, and next to it.
        "16777217", "16777217.0", "16777217.00000001", "16777216.99999999", "33554435.0",
        "33554433.5", "0.000000059604644775390625", "3.4028235677973366e38", "NaN", "inf"}) {
    ExpectSameFloat(text);
  }
  // Random decimals of every length the fast path takes, and a little beyond.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + int(random() % 21);
    std::string text = random() % 2 ? "-" : "";
    // point runs from 0 to digits. With 3 digits, point 0 gives ".123", and point 3 is never
    // reached by d, so no point is written and the text is "123".
    const int point = int(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += char('0' + random() % 10);
    }
    ExpectSameFloat(text);
  }
  // Decimals of 16 digits within a double's rounding of the midpoint between
  // two floats of [1, 2), m = 1 + (2k + 1) 2^-24: a double division lands on
  // m exactly and rounds to the even float, while the extended quotient stays
  // on its side of m.
  constexpr uint64_t k5Pow15 = 30517578125;  // m 10^15 = 10^15 + (2k + 1) 5^15 / 2^9
  int nearMidpoints = 0;
  // 2k + 1 stays below 2^24, so m stays in [1, 2). The step of 97 spreads the at most 4000
  // accepted cases over that range.
  for (uint64_t k = 1; k < (1u << 23) && nearMidpoints < 4000; k += 97) {
    const uint64_t scaled = (2 * k + 1) * k5Pow15;
    const uint64_t rest = scaled % 512;
    // Only remainders within 8 of a multiple of 512 are kept. The 15-digit fraction then lies
    // within 8/512 of a last-digit unit of m: for example rest 3 is below m by 3/512, and rest 506
    // is rounded up to lie above it by 6/512.
    if (rest > 8 && rest < 504) continue;
    const uint64_t fraction = scaled / 512 + (rest >= 504);  // the nearer of floor and ceiling
    char text[32];
    // Zero-padding to 15 digits keeps the fraction's leading zeros, so "1." plus the fraction is a
    // 16-digit decimal.
    std::snprintf(text, sizeof text, "1.%015llu", static_cast<unsigned long long>(fraction));
    ExpectSameFloat(text);
    ++nearMidpoints;
  }
  // Fails if the filter rejects so many cases that the near-midpoint check barely runs.
  EXPECT_GT(nearMidpoints, 100);
}

// DegToRad32 must equal DegToRad narrowed to float on fixed values and on random angles in [-720,
// 720). EXPECT_EQ on floats treats -0 and +0 as equal, so the sign of zero is not checked here.
TEST(TextScan, DegreesToRadiansAsDegToRad) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> angle(-720, 720);
  for (float x : {0.0f, -0.0f, 90.0f, 180.0f, -45.5f, 1e-30f, 3e38f}) {
    EXPECT_EQ(DegToRad32(x), static_cast<float>(DegToRad(x))) << x;
  }
  for (int i = 0; i < 100000; ++i) {
    const float x = angle(random);
    // ASSERT stops at the first mismatch instead of reporting up to 100000 failures.
    ASSERT_EQ(DegToRad32(x), static_cast<float>(DegToRad(x))) << x;
  }
}

}  // namespace

namespace {

TEST(FileBytes, ReadsTheWholeFile) {
  const TScratchDir scratch;
  const std::filesystem::path& dir = scratch.Path();
  const std::string full = (dir / "full.txt").string(), empty = (dir / "empty.txt").string();
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // FileBytes reads it.
  std::ofstream(full, std::ios::binary) << std::string("a\0b\r\nc", 6);
  std::ofstream(empty, std::ios::binary) << "";
  EXPECT_EQ(FileBytes(full).Text(), std::string_view("a\0b\r\nc", 6));
  EXPECT_EQ(FileBytes(empty).Size(), 0u);
  std::vector<std::string> refused{(dir / "missing.txt").string(), dir.string()};
#ifndef _WIN32  // no named pipes in the file system there
  // Only regular files: a pipe is refused at once rather than waited on.
  refused.push_back((dir / "pipe.txt").string());
  // ASSERT ends the test if the pipe cannot be made, since the refusal below would then be checked
  // on a path that is not a pipe.
  ASSERT_EQ(mkfifo(refused.back().c_str(), 0600), 0);
#endif
  for (const std::string& bad : refused) {
    try {
      (void)FileBytes(bad);
      // Reached only when FileBytes returns normally for a path that must be refused.
      ADD_FAILURE() << bad << " opened";
    } catch (const FileOpenError& e) {
      EXPECT_EQ(e.Message(), "Unable to open file \"" + bad + "\"");
    }
  }
}

}  // namespace
