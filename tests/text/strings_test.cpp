// Byte-string operations: trimming, ASCII folding, search, copy, delete,
// replace.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "modellib/io/text.h"

namespace {

// Trimming at both ends removes NUL, tab, CR, LF, 0x1F and space, but stops at 0x7F and 0xA0,
// which are above 32. Inner spaces stay. The 12-byte length keeps the leading and trailing NULs.
TEST(TrimBlanks, RemovesEveryByteUpTo32OnBothEnds) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks(std::string("\0\t\r\n\x1F x \x7F\xA0\0", 12)), "x \x7F\xA0");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  const std::string text = " keep ";
  // The result points into the argument one byte in, so it stays valid only while text lives.
  EXPECT_EQ(TrimBlanks(text).data(), text.data() + 1);  // a view, not a copy
}

TEST(CaseFolding, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperAscii("\340b"), "\340B");  // 'àb'
  EXPECT_EQ(LowerAscii("\300B"), "\300b");
  // '@', '[', '`' and '{' sit just outside the letter ranges and must stay as they are, as must
  // bytes above 127.
  EXPECT_EQ(UpperAscii("az@[`{AZ09 \xFF"), "AZ@[`{AZ09 \xFF");
  EXPECT_EQ(LowerAscii("AZ@[`{az09 \xDE"), "az@[`{az09 \xDE");
  EXPECT_EQ(UpperAscii(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(SameTextAscii, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(SameTextAscii("Wood", "WOOD"));
  EXPECT_TRUE(SameTextAscii("", ""));
  EXPECT_TRUE(SameTextAscii("mat_01", "MAT_01"));
  EXPECT_FALSE(SameTextAscii("\xE0", "\xC0"));  // 'à' and 'À' stay apart
  EXPECT_FALSE(SameTextAscii("wood", "wood "));
  EXPECT_FALSE(SameTextAscii("@", "`"));  // 0x40 and 0x60 are not letters
}

// Positions are 1-based and 0 means not found. An empty needle gives 0, and so does a needle
// longer than the text.
TEST(FindText, OneBasedFirstOccurrence) {
  EXPECT_EQ(FindText("b", "abcb"), 2);
  EXPECT_EQ(FindText("abc", "abc"), 1);
  EXPECT_EQ(FindText("B", "abc"), 0);  // case-sensitive
  EXPECT_EQ(FindText("", "abc"), 0);
  EXPECT_EQ(FindText("abcd", "abc"), 0);
  EXPECT_EQ(FindText("Meshes: ", "x Meshes: 3"), 3);
  EXPECT_EQ(FindChar('c', "abcc"), 3);
  EXPECT_EQ(FindChar('z', "abc"), 0);
  EXPECT_EQ(FindChar('\0', std::string("a\0", 2)), 2);
}

// An index of -5 with count 2 still gives "ab": the count is not reduced by how far the index
// falls below 1. A count past the end stops at the end, index 7 on six bytes gives nothing, and
// the maximum int64 for both must not overflow into a wrong slice.
TEST(CopyText, IndexAndCountAreClamped) {
  const int64_t big = std::numeric_limits<int64_t>::max();
  const struct {
    int64_t Index, Count;
    std::string Expected;
  } cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"},   {0, 2, "ab"},  // an index below 1 keeps the count
      {-5, 2, "ab"}, {4, 10, "def"}, {6, 1, "f"},       {7, 1, ""},
      {3, 0, ""},    {3, -1, ""},    {2, big, "bcdef"}, {big, big, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CopyText("abcdef", c.Index, c.Count), c.Expected) << c.Index << "," << c.Count;
}

// Unlike CopyText, an index below 1 deletes nothing: {0, 2} and {-1, 2} leave the text whole. A
// count past the end trims to the end, so {2, big} leaves "a".
TEST(DeleteText, EditsInPlaceWithinTheString) {
  const int64_t big = std::numeric_limits<int64_t>::max();
  const struct {
    int64_t Index, Count;
    std::string Expected;
  } cases[] = {
      {1, 1, "bcdef"},  {2, 3, "aef"},     {5, 10, "abcd"},  {6, 1, "abcde"},   {7, 1, "abcdef"},
      {0, 2, "abcdef"}, {-1, 2, "abcdef"}, {3, 0, "abcdef"}, {3, -2, "abcdef"}, {2, big, "a"},
  };
  for (const auto& c : cases) {
    std::string text = "abcdef";
    DeleteText(text, c.Index, c.Count);
    EXPECT_EQ(text, c.Expected) << c.Index << "," << c.Count;
  }
}

// Each search resumes after the previous match. In "aaa" with "aa", the first match takes two
// bytes and one "a" remains, giving "ba".
TEST(ReplaceAll, LeftToRightWithoutOverlapOrRescan) {
  const struct {
    std::string Text, Old, New, Expected;
  } cases[] = {
      {"\"\"x\"", "\"", "", "x"},
      {"Meshes: 3", "Meshes: ", "", "3"},
      {"aaa", "aa", "b", "ba"},   // no overlapping matches
      {"aa", "a", "aa", "aaaa"},  // replaced text is not scanned again
      {"abc", "", "x", "abc"},    // an empty pattern changes nothing
      {"abc", "B", "x", "abc"},   // case-sensitive
      {"a,b,,c", ",", ", ", "a, b, , c"},
      {"", "a", "b", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceAll(c.Text, c.Old, c.New), c.Expected) << c.Text << " / " << c.Old;
}

}  // namespace
