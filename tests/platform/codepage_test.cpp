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
  }
}

}  // namespace
