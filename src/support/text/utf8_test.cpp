#include "support/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text/join.h"

namespace zorv::text {
namespace {

struct Sequence {
  const char* name;
  std::string bytes;
  size_t length;  // 0: not well-formed
  char32_t cp;
};

TEST(Utf8, DecodesWellFormedAndRefusesMalformedSequences) {
  const Sequence cases[] = {
      {"ascii", "A", 1, U'A'},
      {"two bytes", "\xc3\xa9", 2, U'\u00e9'},
      {"three bytes", "\xe2\x82\xac", 3, U'\u20ac'},
      {"four bytes", "\xf0\x9f\x98\x80", 4, U'\U0001F600'},
      {"largest", "\xf4\x8f\xbf\xbf", 4, U'\U0010FFFF'},
      {"overlong slash", "\xc0\xaf", 0, 0},
      {"overlong three", "\xe0\x80\xaf", 0, 0},
      {"overlong four", "\xf0\x80\x80\xaf", 0, 0},
      {"high surrogate", "\xed\xa0\x80", 0, 0},
      {"low surrogate", "\xed\xbf\xbf", 0, 0},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
      {"five-byte lead", "\xf8\x88\x80\x80\x80", 0, 0},
      {"truncated two", "\xc3", 0, 0},
      {"truncated four", "\xf0\x9f\x98", 0, 0},
      {"stray continuation", "\x80", 0, 0},
      {"lead then ascii",
       "\xc3"
       "A",
       0, 0},
      {"byte 0xff", "\xff", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, 0, cp), c.length) << c.name;
    if (c.length != 0) {
      EXPECT_EQ(cp, c.cp) << c.name;
      std::string encoded;
      AppendUtf8(encoded, cp);
      EXPECT_EQ(encoded, c.bytes) << c.name;
    }
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length != 0) << c.name;
  }
}

TEST(Utf8, ValidatesWholeTexts) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac"));
  EXPECT_FALSE(IsValidUtf8("ok\xc3"));
  EXPECT_FALSE(IsValidUtf8("ok\xed\xa0\x80ok"));
}

// The number of characters, "€" counting two: a width that never shrinks.
size_t cells(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); i = NextCharacterStart(text, i)) {
    n += text.substr(i, 3) == "\xe2\x82\xac" ? 2 : 1;
  }
  return n;
}

TEST(Utf8, CharacterBoundariesStepOverContinuationBytes) {
  const std::string text = "a\xc3\xbc\xe2\x82\xac";  // a, ü, €
  EXPECT_EQ(NextCharacterStart(text, 0), 1u);
  EXPECT_EQ(NextCharacterStart(text, 1), 3u);
  EXPECT_EQ(NextCharacterStart(text, 3), 6u);
  EXPECT_EQ(PreviousCharacterStart(text, 6), 3u);
  EXPECT_EQ(PreviousCharacterStart(text, 3), 1u);
  EXPECT_EQ(PreviousCharacterStart(text, 1), 0u);
  EXPECT_EQ(PreviousCharacterStart(text, 0), 0u);
  EXPECT_EQ(PreviousCharacterStart(text, 6, 4), 4u) << "never before begin";
  EXPECT_EQ(PreviousCharacterStart("\x80\x80", 2), 0u) << "continuation bytes alone";
}

TEST(Utf8, LongestFittingStartCutsAtACharacterAndMeasuresFewStarts) {
  struct Case {
    std::string text;
    size_t columns;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{{"abc", 3, "abc"},
                                         {"abc", 2, "ab"},
                                         {"abc", 0, ""},
                                         {"a\xe2\x82\xac"
                                          "b",
                                          2, "a"},
                                         {"a\xe2\x82\xac"
                                          "b",
                                          3, "a\xe2\x82\xac"},
                                         {"\xc3\xbc\xc3\xbc", 1, "\xc3\xbc"},
                                         {"", 0, ""}}) {
    EXPECT_EQ(LongestFittingStart(c.text, c.columns, cells), c.want) << c.text << " " << c.columns;
  }
  std::string longText;
  for (int i = 0; i < 4096; ++i) longText += "\xc3\xbc";
  int measured = 0;
  const auto counted = [&measured](std::string_view text) {
    ++measured;
    return cells(text);
  };
  EXPECT_EQ(LongestFittingStart(longText, 1000, counted).size(), 2000u);
  EXPECT_LE(measured, 14) << "a binary search over the boundaries, not one measure a character";
}

TEST(Join, SeparatorsOnlyBetweenParts) {
  EXPECT_EQ(Join({}, ", "), "");
  EXPECT_EQ(Join({"a"}, ", "), "a");
  EXPECT_EQ(Join({"a", "", "b"}, ", "), "a, , b");
  EXPECT_EQ(Join({"", ""}, "\n"), "\n");
}

}  // namespace
}  // namespace zorv::text
