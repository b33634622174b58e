#include "support/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace zorv::text
