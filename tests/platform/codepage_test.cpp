// The conversion at the platform's edge: Windows-1252 text for the display.
#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

TEST(Codepage, Windows1252BecomesUtf8AndLatin1) {
  struct Case {
    std::string in, utf8, latin1;
  };
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"non \xE8 stata inizilizata!", "non \xC3\xA8 stata inizilizata!",
       "non \xE8 stata inizilizata!"},
      {"\x80 \x9C \xFF", "\xE2\x82\xAC \xC5\x93 \xC3\xBF", "? ? \xFF"},
      {"\x81", "\xC2\x81", "?"},  // unassigned: the C1 control of that value
      {std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Windows1252ToUtf8(c.in), c.utf8);
    EXPECT_EQ(platform::Windows1252ToLatin1(c.in), c.latin1);
    // Message boxes reach a Latin-1 font through UTF-8: the same characters.
    EXPECT_EQ(platform::Utf8ToLatin1(c.utf8), c.latin1);
  }
}

TEST(Codepage, Utf8ThatLatin1CannotShowBecomesOneQuestionMarkEach) {
  struct Case {
    std::string in, latin1;
  };
  const Case cases[] = {
      {"\xE4\xB8\xAD", "?"},        // outside Latin-1
      {"\xF0\x9F\x98\x80!", "?!"},  // outside the BMP
      {"\xC5\x93", "?"},            // in 1252, not in Latin-1
      {"\xC3", "?"},                // cut short at the end
      {"\xC3" "a", "?a"},           // cut short by a plain byte
      {"\xA8\xFF", "??"},           // stray continuation, invalid byte
      {"\xC0\xA8", "??"},           // overlong
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8ToLatin1(c.in), c.latin1) << c.in;
}

}  // namespace
