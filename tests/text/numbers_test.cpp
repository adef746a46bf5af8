// Number conversion: float and integer syntax, the separators, rounding, and
// reading the separators from the user's locale.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "modellib/io/error_base.h"
#include "modellib/io/numbers.h"

namespace {

// Runs `convert` and fails the test if it returns; a ConversionError must carry exactly `message`.
// Any other exception escapes and fails the test through gtest.
template <typename F>
void ExpectConversionError(F&& convert, const std::string& message) {
  try {
    convert();
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.TypeName(), "ConversionError");
    EXPECT_EQ(e.Message(), message);
  }
}

struct FloatCase {
  std::string Text;
  char Decimal;
  char Thousand;
  // With a value, ParseFloat must return exactly it; without one, the conversion must throw the
  // invalid-float error.
  std::optional<long double> Value;  // empty: the conversion fails
};

TEST(ParseFloat, SyntaxAndSeparators) {
  // A short name for "must fail", so the table's rows stay aligned.
  const auto fail = std::nullopt;
  // Each row gives the decimal and thousands separators explicitly, so the result never depends on
  // the machine's locale. A thousands separator is never accepted as grouping: any occurrence
  // makes the text invalid, as the comma rows show.
  const FloatCase cases[] = {
      {" 2.5e-1 ", '.', ',', 0.25L},
      {"1.", '.', ',', 1.0L},
      {".5", '.', ',', 0.5L},
      {"-.5", '.', ',', -0.5L},
      {"+3", '.', ',', 3.0L},
      {"1E3", '.', ',', 1000.0L},
      {"1e+3", '.', ',', 1000.0L},
      {"25e-2", '.', ',', 0.25L},
      {"007.500", '.', ',', 7.5L},
      {"\t\r\n1.5\0", '.', ',', 1.5L},  // blanks include control bytes (not NUL here: literal ends)
      {".", '.', ',', fail},
      {"", '.', ',', fail},
      {"   ", '.', ',', fail},
      {"1e", '.', ',', fail},
      {"1e+", '.', ',', fail},
      {"e5", '.', ',', fail},
      {".e5", '.', ',', fail},
      {"+", '.', ',', fail},
      {"+-1", '.', ',', fail},
      {"1.2.3", '.', ',', fail},
      {"1 2", '.', ',', fail},
      {"1e5.0", '.', ',', fail},
      {"1.5f", '.', ',', fail},
      {"inf", '.', ',', fail},
      {"-INF", '.', ',', fail},
      {"nan", '.', ',', fail},
      {"0x10", '.', ',', fail},
      {"1d5", '.', ',', fail},
      // "." decimal, "," thousands: any comma fails, grouped or not.
      {"1,0", '.', ',', fail},
      {"1,000.5", '.', ',', fail},
      // "," decimal, "." thousands.
      {"1,5", ',', '.', 1.5L},
      {" -2,25e1 ", ',', '.', -22.5L},
      {",5", ',', '.', 0.5L},
      {"1.5", ',', '.', fail},
      {"1.000,5", ',', '.', fail},
      {"1,5,0", ',', '.', fail},  // only the first separator becomes a point
      // "," decimal with a non-breaking space (Windows-1252 0xA0) for thousands.
      {"1,5", ',', '\xA0', 1.5L},
      {"1\240000", ',', '\xA0', fail},
      {"1.5", ',', '\xA0', fail},
      // Equal separators: the thousands rule is off.
      {"1,5", ',', ',', 1.5L},
      {"1.5", ',', ',', fail},
  };
  for (const auto& c : cases) {
    // Decimal and Thousand are chars, so string plus char appends them; the trace names the text
    // and both separators of a failing row.
    SCOPED_TRACE(testing::PrintToString(c.Text) + " with '" + c.Decimal + "' '" + c.Thousand + "'");
    if (c.Value) {
      // An exact comparison: every expected value here is exactly representable, so parsing must
      // land on it with no rounding slack.
      EXPECT_EQ(ParseFloat(c.Text, c.Decimal, c.Thousand), *c.Value);
    } else {
      // The message quotes the whole text as passed, blanks included, not the trimmed text.
      ExpectConversionError([&] { (void)ParseFloat(c.Text, c.Decimal, c.Thousand); },
                            "\"" + c.Text + "\" is an invalid float");
    }
  }
}

TEST(ParseFloat, MessageShowsTheUnconvertedText) {
  ExpectConversionError([] { (void)ParseFloat(" 1,5x ", ',', '.'); },
                        "\" 1,5x \" is an invalid float");
  // The octal escape takes three digits, so this is three bytes: '1', NUL, '2'. The NUL must not
  // end the text early, and the message keeps it.
  const std::string withNul("1\0002", 3);
  ExpectConversionError([&] { (void)ParseFloat(withNul, '.', ','); },
                        "\"" + withNul + "\" is an invalid float");
}

TEST(ParseFloat, LengthLimitCountsTheTrimmedText) {
  const std::string digits255 = "1" + std::string(254, '0');
  // Dividing by 10^254 compares relative to the size, since the exact value is far beyond what a
  // long double holds to the last digit.
  EXPECT_NEAR(ParseFloat(digits255, '.', ',') / std::pow(10.0L, 254), 1.0L, 1e-15L);
  // 601 characters before trimming but one after, so the 255 limit applies to the trimmed text.
  EXPECT_EQ(ParseFloat(std::string(300, ' ') + "2" + std::string(300, ' '), '.', ','), 2.0L);
  // One more digit makes 256 characters, past the limit, so the conversion fails however valid the
  // number.
  EXPECT_THROW((void)ParseFloat(digits255 + "0", '.', ','), ConversionError);
}

TEST(ParseFloat, ExtremeExponentsEndQuickly) {
  // A 20-digit exponent must be saturated, not looped over digit by digit; the whole test is
  // bounded at two seconds below.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ParseFloat("1e999999999999999999", '.', ','), HUGE_VALL);
  EXPECT_EQ(ParseFloat("-1e5000", '.', ','), -HUGE_VALL);
  EXPECT_EQ(ParseFloat("1e-999999999", '.', ','), 0.0L);
  // A zero stays zero, not 0 x infinity.
  EXPECT_EQ(ParseFloat("0e999999999", '.', ','), 0.0L);
  // The sign of a negative zero survives even with an exponent that would overflow a non-zero
  // mantissa.
  EXPECT_TRUE(std::signbit(ParseFloat("-0.0e5000", '.', ',')));
  // Relies on long double reaching past 1e4000; the result must be finite and near, not infinite.
  EXPECT_NEAR(ParseFloat("1e4000", '.', ',') / std::pow(10.0L, 4000), 1.0L, 1e-15L);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(ParseFloat, AgreesWithTheLibraryAfterRoundingToFloat) {
  // A fixed seed keeps the 2000 random samples the same on every run, so a failure can be
  // reproduced.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> digitCount(1, 12), digit(0, 9), point(0, 12),
      exponent(-40, 40), sign(0, 1);
  std::vector<std::string> samples = {
      "0.1",           "0.2",           "0.3",      "3.14159265358979", "-273.15",
      "1e-7",          "6.02214076e23", "16777217", "0.333333333333",   "1.17549435e-38",
      "3.40282347e38", "123456.789"};
  for (int n = 0; n < 2000; ++n) {
    std::string s = sign(random) ? "-" : "";
    // `dot` may be at or past `count`, giving no point; 0 gives a leading point such as ".123".
    const int count = digitCount(random), dot = point(random);
    for (int k = 0; k < count; ++k) {
      if (k == dot) s += '.';
      s += static_cast<char>('0' + digit(random));
    }
    // Only odd samples get an exponent, between -40 and 40, so both plain and scientific forms are
    // covered.
    if (n % 2) s += "e" + std::to_string(exponent(random));
    samples.push_back(s);
  }
  for (const auto& s : samples) {
    // The library's strtold is the reference; agreement is only required after rounding to float,
    // so the last bits of the long double results may differ.
    const float expected = static_cast<float>(std::strtold(s.c_str(), nullptr));
    EXPECT_EQ(static_cast<float>(ParseFloat(s, '.', ',')), expected) << s;
  }
}

TEST(ParseFloat, ShortFormUsesTheUserSeparators) {
  // The one-argument ParseFloat must behave exactly like the three-argument form given the user's
  // separators, in success and in failure, whatever the machine's locale.
  const TNumberFormat& format = NumberFormat();
  for (const char* text : {"2.5", "2,5", "1.000,5", " -7 "}) {
    long double expected = 0;
    bool valid = true;
    try {
      expected = ParseFloat(text, format.DecimalSeparator, format.ThousandSeparator);
    } catch (const ConversionError&) {
      valid = false;
    }
    if (valid) {
      EXPECT_EQ(ParseFloat(text), expected) << text;
    } else {
      EXPECT_THROW((void)ParseFloat(text), ConversionError) << text;
    }
  }
}

struct IntCase {
  std::string Text;
  std::optional<int32_t> Value;
};

TEST(ParseInt, SyntaxLimitsAndBasePrefixes) {
  const auto fail = std::nullopt;
  // The prefixes $, 0x, x, % and & choose a base. A hexadecimal value wraps into 32 bits
  // ($FFFFFFFF is -1) and a minus then negates the wrapped value; decimal values beyond int32, or
  // any value needing more than 32 bits, fail.
  const IntCase cases[] = {
      {"0", 0},
      {"000", 0},
      {"-0", 0},
      {"007", 7},
      {" 3", 3},
      {" \t 3", 3},
      {"+5", 5},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"0000000000000000000002147483647", 2147483647},
      {"$10", 16},
      {"$ff", 255},
      {"0x1f", 31},
      {"0X1F", 31},
      {"x10", 16},
      {"X10", 16},
      {"%101", 5},
      {"&17", 15},
      {" -$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<int32_t>::min()},
      {"-$FFFFFFFF", 1},
      {"-$80000000", std::numeric_limits<int32_t>::min()},
      {"$0000FFFFFFFF", -1},
      {std::string("12\0zz", 5), 12},  // a NUL ends the digits
      {std::string("0\0", 2), 0},
      {"3 ", fail},   // no trailing blanks
      {"\n3", fail},  // only spaces and tabs lead
      {"2147483648", fail},
      {"-2147483649", fail},
      {"4294967296", fail},
      {"$100000000", fail},
      {"", fail},
      {" ", fail},
      {"+", fail},
      {"-", fail},
      {"+-5", fail},
      {"- 5", fail},
      {"$", fail},
      {"$-5", fail},
      {"0x", fail},
      {"x", fail},
      {"$G", fail},
      {"%102", fail},
      {"&18", fail},
      {"1a", fail},
      {"1.0", fail},
      {"1e3", fail},
      {std::string("\0", 1), fail},
      {std::string("$\0", 2), fail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Text));
    if (c.Value) {
      // Failing rows must throw with the whole original text quoted, embedded NUL bytes included.
      EXPECT_EQ(ParseInt(c.Text), *c.Value);
    } else {
      ExpectConversionError([&] { (void)ParseInt(c.Text); },
                            "\"" + c.Text + "\" is an invalid integer");
    }
  }
}

TEST(ParseInt, LengthLimit) {
  // 255 characters pass and 256 fail; unlike ParseFloat, the blanks before the digits count, so
  // 301 characters fail too.
  EXPECT_EQ(ParseInt(std::string(254, '0') + "9"), 9);
  EXPECT_THROW((void)ParseInt(std::string(255, '0') + "9"), ConversionError);
  EXPECT_THROW((void)ParseInt(std::string(300, ' ') + "9"), ConversionError);
}

TEST(IntToText, Decimal) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(42), "42");
  EXPECT_EQ(IntToText(-7), "-7");
  EXPECT_EQ(IntToText(std::numeric_limits<int32_t>::min()), "-2147483648");
  EXPECT_EQ(IntToText(std::numeric_limits<int32_t>::max()), "2147483647");
}

TEST(RoundToInt, HalvesGoToTheEvenNeighbour) {
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4; -2147483648.5 rounds to the even
  // -2147483648, still inside int32.
  const std::pair<long double, int32_t> cases[] = {
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, -2},
      {-3.5L, -4},
      {0.5L, 0},
      {-0.5L, 0},
      {1.5L, 2},
      {2.4999L, 2},
      {2.5000001L, 3},
      {-0.4L, 0},
      {7.0L, 7},
      {2147483647.4L, 2147483647},
      {-2147483648.5L, std::numeric_limits<int32_t>::min()},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundToInt(value), expected) << value;
}

TEST(RoundToInt, OutsideInt32IsARangeError) {
  // 2147483647.5 rounds to the even 2147483648, one past the int32 maximum; infinities and NaN
  // have no integer at all.
  for (long double value : {2147483647.5L, -2147483648.6L, 1e20L, HUGE_VALL, -HUGE_VALL,
                            std::numeric_limits<long double>::quiet_NaN()}) {
    try {
      (void)RoundToInt(value);
      ADD_FAILURE() << value;
    } catch (const RangeError& e) {
      EXPECT_EQ(e.Message(), "Range check error");
    }
  }
}

TEST(DegToRad, ExtendedPrecision) {
  const long double pi = 3.141592653589793238462643383279502884L;
  // DegToRad(180) must match pi to a few long double epsilons, not just to double precision.
  EXPECT_NEAR(DegToRad(180), pi, 4 * std::numeric_limits<long double>::epsilon());
  // Narrowed to double, a right angle must equal M_PI / 2 exactly.
  EXPECT_EQ(static_cast<double>(DegToRad(90)), M_PI / 2);
  EXPECT_EQ(DegToRad(0), 0.0L);
  EXPECT_EQ(DegToRad(-360), -2 * DegToRad(180));
}

#ifndef _WIN32  // locales built with localedef, chosen through the environment
// NumberFormat is read once per process, so each locale is tried in a fresh
// child process. The test locales are compiled into a temporary directory;
// the children find it through the environment instead of compiling again.
class NumberFormatLocale : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The threadsafe style runs each EXPECT_EXIT body in a fresh run of the test program, which
    // calls this function again; the environment variable set below lets that run reuse the
    // locales instead of building them again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char* dir = std::getenv("CRISTALLO_TEST_LOCPATH")) {
      FDir = dir;
      return;
    }
    char pattern[] = "/tmp/cristallo-locales-XXXXXX";
    // If no temporary directory can be made, FDir stays empty and both tests skip.
    if (mkdtemp(pattern) == nullptr) return;
    FDir = pattern;
    FOwner = true;
    for (const char* name : {"de_DE", "fr_FR", "de_CH"}) {
      const std::string command = std::string("localedef -c -i ") + name + " -f UTF-8 " + FDir +
                                  "/" + name + ".UTF-8 >/dev/null 2>&1";
      // localedef -c writes its output despite warnings, so the LC_NUMERIC file is checked too;
      // any locale missing turns the tests into skips.
      if (std::system(command.c_str()) != 0 ||
          !std::filesystem::exists(FDir + "/" + name + ".UTF-8/LC_NUMERIC")) {
        FAvailable = false;
      }
    }
    // Set so that the child runs started by EXPECT_EXIT inherit the directory.
    setenv("CRISTALLO_TEST_LOCPATH", FDir.c_str(), 1);
  }
  static void TearDownTestSuite() {
    // Only the process that built the locales removes them; child runs found the directory through
    // the environment and leave it.
    if (FOwner) {
      std::filesystem::remove_all(FDir);
      unsetenv("CRISTALLO_TEST_LOCPATH");
    }
  }

  // Runs NumberFormat() in a child with the given environment and checks the
  // two separators it reports.
  static void ExpectFormat(const char* lcAll, const char* lang, int decimal, int thousand) {
    char expected[64];
    // The same text the child prints, with each separator as two hex digits, so bytes above 127
    // compare plainly.
    std::snprintf(expected, sizeof expected, "decimal=%02x thousand=%02x", decimal, thousand);
    // The child points LOCPATH at the built locales and clears LC_NUMERIC so only LC_ALL and LANG
    // choose the locale; _exit skips destructors and exit handlers.
    EXPECT_EXIT(
        {
          setenv("LOCPATH", FDir.c_str(), 1);
          unsetenv("LC_NUMERIC");
          lcAll ? setenv("LC_ALL", lcAll, 1) : unsetenv("LC_ALL");
          lang ? setenv("LANG", lang, 1) : unsetenv("LANG");
          const TNumberFormat& format = NumberFormat();
          std::fprintf(stderr, "decimal=%02x thousand=%02x\n",
                       static_cast<unsigned char>(format.DecimalSeparator),
                       static_cast<unsigned char>(format.ThousandSeparator));
          std::fflush(stderr);
          _exit(0);
        },
        testing::ExitedWithCode(0), expected)
        << (lcAll ? lcAll : "-") << " / " << (lang ? lang : "-");
  }

  static inline std::string FDir;
  static inline bool FOwner = false;
  // Cleared when any locale could not be built, which makes both tests skip.
  static inline bool FAvailable = true;
};

TEST_F(NumberFormatLocale, ReadsTheUserLocale) {
  if (FDir.empty() || !FAvailable) GTEST_SKIP() << "localedef could not build test locales";
  // LC_ALL and LANG must each select the locale on their own.
  ExpectFormat("de_DE.UTF-8", nullptr, ',', '.');
  ExpectFormat(nullptr, "de_DE.UTF-8", ',', '.');
  // U+2019 is Windows-1252 0x92.
  ExpectFormat("de_CH.UTF-8", nullptr, '.', 0x92);
  // U+202F has no Windows-1252 byte: the start value stays.
  ExpectFormat("fr_FR.UTF-8", nullptr, ',', ',');
  // No thousands separator in C; an unknown locale fails as a whole.
  ExpectFormat("C", nullptr, '.', ',');
  // An unknown locale and an empty environment both keep the start values, point and comma.
  ExpectFormat("xx_NOWHERE.UTF-8", nullptr, '.', ',');
  ExpectFormat(nullptr, nullptr, '.', ',');
}

TEST_F(NumberFormatLocale, FileNumbersKeepThePointWhereTheUserHasTheComma) {
  if (FDir.empty() || !FAvailable) GTEST_SKIP() << "localedef could not build test locales";
  // Under a German locale the user form reads the comma, while the file forms must always read the
  // point.
  EXPECT_EXIT(
      {
        setenv("LOCPATH", FDir.c_str(), 1);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        auto converts = [](auto parse, const char* text) {
          try {
            return static_cast<double>(parse(text));
          } catch (const ConversionError&) {
            return -1.0;
          }
        };
        auto user = [](const char* t) { return ParseFloat(t); };
        auto file = [](const char* t) { return ParseFileFloat(t); };
        auto file32 = [](const char* t) { return ParseFloat32(t); };
        std::fprintf(stderr, "user %g %g file %g %g %g file32 %g %g\n", converts(user, "2,5"),
                     converts(user, "2.5"), converts(file, "2.5"), converts(file, "2,5"),
                     converts(file, "1.000"), converts(file32, "0.25"), converts(file32, "0,25"));
        std::fflush(stderr);
        _exit(0);
      },
      testing::ExitedWithCode(0), "user 2.5 -1 file 2.5 -1 1 file32 0.25 -1");
}

#endif

}  // namespace
