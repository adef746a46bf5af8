// Line splitting and the comma-text field rules.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "modellib/io/error_base.h"
#include "modellib/io/fields.h"
#include "modellib/io/lines.h"
#include "modellib/io/stream.h"

namespace {

using Strings = std::vector<std::string>;

Strings LinesOf(const TLineList& lines) {
  Strings out;
  for (int64_t i = 0; i < lines.Count(); ++i) out.emplace_back(lines[i]);
  return out;
}

struct LineCase {
  std::string Text;
  Strings Lines;
};

TEST(LoadLines, SplitsAtEveryLineEndStyle) {
  const LineCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR: a line end, then an empty line
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\n", {""}},
      {"\r\n\n", {"", ""}},
      {std::string("x\0y\n \t", 6), {std::string("x\0y", 3), " \t"}},
      {"caf\xE9\r\n\xFF", {"caf\xE9", "\xFF"}},
  };
  for (const auto& c : cases) {
    TByteStream stream(c.Text);
    EXPECT_EQ(LinesOf(LoadLines(stream)), c.Lines) << testing::PrintToString(c.Text);
  }
}

TEST(LoadLines, ReadsFromThePositionToTheEnd) {
  TByteStream stream("skip\nkeep\nthis");
  stream.SetPosition(5);
  TLineList lines = LoadLines(stream);
  EXPECT_EQ(LinesOf(lines), (Strings{"keep", "this"}));
  EXPECT_EQ(stream.Position(), stream.Size());

  stream.SetPosition(100);  // past the end: nothing to read
  EXPECT_EQ(LoadLines(stream).Count(), 0);
}

TEST(LoadLines, LinesSurviveMovingTheList) {
  // A short text lives inside the string object itself, so lines must not
  // point at the list they were split in.
  TByteStream stream("ab\ncd");
  TLineList first = LoadLines(stream);
  TLineList moved(std::move(first));
  TLineList assigned;
  assigned = std::move(moved);
  EXPECT_EQ(LinesOf(assigned), (Strings{"ab", "cd"}));
}

TEST(LoadLines, IndexOutsideTheListIsAnError) {
  TLineList lines(std::string("one\ntwo"));
  for (int64_t bad : {int64_t{-1}, int64_t{2}}) {
    try {
      (void)lines[bad];
      ADD_FAILURE() << bad;
    } catch (const ListIndexError& e) {
      EXPECT_EQ(e.TypeName(), "ListIndexError");
      EXPECT_EQ(e.Message(), "List index (" + std::to_string(bad) + ") out of bounds");
    }
  }
}

struct FieldCase {
  std::string Text;
  Strings Fields;
};

TEST(SplitFields, FollowsTheCommaTextRules) {
  const FieldCase cases[] = {
      {"", {}},
      {"   ", {}},
      {"1 2 3", {"1", "2", "3"}},
      {"1,2,3", {"1", "2", "3"}},
      {" 1 , 2 ,3 ", {"1", "2", "3"}},
      {"1\t2\0013", {"1", "2", "3"}},  // every byte up to 32 is a blank
      {"1,,3", {"1", "", "3"}},
      {",1", {"", "1"}},
      {"1,2,", {"1", "2", ""}},
      {"a,", {"a", ""}},
      {"a, ", {"a", ""}},
      {"a ", {"a"}},
      {"a ,", {"a", ""}},
      {",", {"", ""}},
      {",,", {"", "", ""}},
      {"a\"b", {"a\"b"}},  // a quote inside a plain field is ordinary
      {"\"a b\",c", {"a b", "c"}},
      {"  \"Box 01\"  3 , -1 ", {"Box 01", "3", "-1"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"\"", {""}},
      {"\"\",x", {"", "x"}},
      {"\"a\"b", {"a", "b"}},  // text right after a closing quote starts a field
      {"\"a\",,b", {"a", "", "b"}},
      {"\"open", {"open"}},  // missing closing quote: the field runs to the end
      {"\"open\"\"", {"open\""}},
      {"\"a,b\" \"c d\"", {"a,b", "c d"}},
      {"\xE9t\xE9,\xFF", {"\xE9t\xE9", "\xFF"}},  // bytes above 127 are not blanks
      {std::string("a\0b", 3), {"a", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitFields(c.Text).FItems, c.Fields) << testing::PrintToString(c.Text);
  }
}

TEST(SplitFields, ReusedListHoldsOnlyTheNewFields) {
  TFieldList fields;
  SplitFields("\"a long first field\", b, c, d", fields);
  ASSERT_EQ(fields.Count(), 4);
  SplitFields("x,\"y\"", fields);
  EXPECT_EQ(fields.FItems, (Strings{"x", "y"}));
  SplitFields("", fields);
  EXPECT_EQ(fields.Count(), 0);
  SplitFields("1 2 3", fields);
  EXPECT_EQ(fields.FItems, (Strings{"1", "2", "3"}));
}

TEST(SplitFields, IndexOutsideTheListIsAnError) {
  TFieldList fields = SplitFields("a b");
  EXPECT_EQ(fields[1], "b");
  EXPECT_THROW((void)fields[2], ListIndexError);
  EXPECT_THROW((void)fields[-1], ListIndexError);
}

}  // namespace
