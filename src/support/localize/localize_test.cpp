#include "support/localize/localize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace zorv::localize {
namespace {

struct FormatCase {
  std::string format;
  std::vector<Arg> args;
  std::string want;
};

TEST(LocalizeFormat, Verbs) {
  const std::vector<FormatCase> cases = {
      {"%s and %v", {"a", "b"}, "a and b"},
      {"%d", {8192}, "8,192"},
      {"%v", {1200000}, "1,200,000"},
      {"%d", {int64_t{-1234567}}, "-1,234,567"},
      {"%d", {std::numeric_limits<uint64_t>::max()}, "18,446,744,073,709,551,615"},
      {"%d|%d|%d", {0, 999, 1000}, "0|999|1,000"},
      {"%s", {8192}, "8192"},  // only %d and %v group digits
      {"%x", {Bytes{"\x01\xab\xff"}}, "01abff"},
      {"%x", {"AZ"}, "415a"},
      {"%x", {255}, "ff"},
      {"%v %v", {true, false}, "true false"},
      {"%v", {1.5}, "1.5"},
      {"100%%", {}, "100%"},
      {"%d%%", {50}, "50%"},
      {"%[2]s %[1]s", {"world", "hello"}, "hello world"},
      {"%[2]s %s", {"a", "b", "c"}, "b c"},  // an index moves the position of later verbs
      {"%[1]s=%[1]q", {"x"}, "x=\"x\""},
      {"%s %s", {"only"}, "only %!s(MISSING)"},
      {"%d", {}, "%!d(MISSING)"},
      {"%[3]s", {"a"}, "%!s(BADINDEX)"},
      {"%[0]s", {"a"}, "%!s(BADINDEX)"},
      {"%[x]s", {"a"}, "%!s(BADINDEX)"},
      {"ends with %", {}, "ends with %!(NOVERB)"},
      {"%-10s|%5d|%.2s", {"a", 1, "b"}, "a|1|b"},  // flags, width and precision are ignored
      {"%5", {}, "%!(NOVERB)"},
      {"no verbs", {"unused"}, "no verbs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.format, c.args), c.want) << c.format;
  }
}

TEST(LocalizeFormat, QuoteEscapes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", R"("plain")"},
      {"", R"("")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"a\nb\tc\r\a\b\f\v", R"("a\nb\tc\r\a\b\f\v")"},
      {std::string("\x00\x1f\x7f", 3), R"("\x00\x1f\x7f")"},
      {"\xff"
       "a\xc3",
       R"("\xffa\xc3")"},                     // invalid UTF-8 byte by byte
      {"\xc0\xaf", R"("\xc0\xaf")"},          // overlong encoding
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // encoded surrogate
      {"Gr\xc3\xbc\xc3\x9f \xe2\x9c\x93", "\"Gr\xc3\xbc\xc3\x9f \xe2\x9c\x93\""},  // printable
      {"\xc2\xa0", R"("\u00a0")"},                                                 // no-break space
      {"\xc2\x9b", R"("\u009b")"},              // C1 control (CSI)
      {"\xe2\x80\xae", R"("\u202e")"},          // bidirectional override
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},  // format character (tag)
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(Quote(in), want);
    EXPECT_EQ(Format("%q", std::vector<Arg>{in}), want);
  }
}

TEST(LocalizeFormat, FloatShortestForm) {
  const std::vector<std::pair<double, std::string>> cases = {
      {42, "42"},
      {1.5, "1.5"},
      {123456, "123456"},
      {1e6, "1e+06"},
      {1234567, "1.234567e+06"},
      {1e-5, "1e-05"},
      {0.0001, "0.0001"},
      {-2.25, "-2.25"},
      {0, "0"},
      {1e21, "1e+21"},
      {100, "100"},
      {0.1, "0.1"},
  };
  for (const auto& [value, want] : cases) {
    EXPECT_EQ(FormatFloatG(value), want) << value;
  }
  EXPECT_EQ(FormatFloatG(std::numeric_limits<double>::infinity()), "+Inf");
  EXPECT_EQ(FormatFloatG(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

TEST(LocalizeFormat, GroupDigits) {
  EXPECT_EQ(GroupDigits("1"), "1");
  EXPECT_EQ(GroupDigits("123"), "123");
  EXPECT_EQ(GroupDigits("1234"), "1,234");
  EXPECT_EQ(GroupDigits("123456"), "123,456");
  EXPECT_EQ(GroupDigits("-1234567"), "-1,234,567");
}

TEST(LocalizeCatalogue, EntriesAreFormatsEvenWithoutArguments) {
  EXPECT_EQ(Sprintf(OptionsUnknownOption), "Unknown option");
  EXPECT_EQ(OptionsUnknownOption.name, "OptionsUnknownOption");
  EXPECT_EQ(Sprintf(SettingsNotFoundForParam, "x"),
            "No setting is associated with parameter name x");
  EXPECT_EQ(Sprintf(FavoriteSelectionPrompt, 1234),
            "Select Global Account favorites: (1,234 entries)");
  EXPECT_EQ(SprintS("50%% of %s"), "50% of %!s(MISSING)");
}

}  // namespace
}  // namespace zorv::localize
