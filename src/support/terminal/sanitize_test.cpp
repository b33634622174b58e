#include "support/terminal/sanitize.h"

#include <gtest/gtest.h>

namespace zorv::terminal {
namespace {

TEST(SanitizeTest, ControlAndBidiCharactersAreShownNotExecuted) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"plain text, ümlaut, ✓ and 漢字", "plain text, ümlaut, ✓ and 漢字"},
      {"", ""},
      // window title, screen clearing, a link
      {"\x1b]0;owned\x07", "\\u001b]0;owned\\u0007"},
      {"a\x1b[2Jb", "a\\u001b[2Jb"},
      {"\x1b]8;;http://x\x1b\\click\x1b]8;;\x1b\\",
       "\\u001b]8;;http://x\\u001b\\click\\u001b]8;;\\u001b\\"},
      // cursor moves that hide or overwrite text
      {"secret\rfake", "secret\\u000dfake"},
      {"abc\b\b\bxyz", "abc\\u0008\\u0008\\u0008xyz"},
      {std::string("nul\0end", 7), "nul\\u0000end"},
      {"del\x7f", "del\\u007f"},
      // line feed and tab stay, and so does a carriage return before a line feed
      {"line 1\nline 2\tx\r\n", "line 1\nline 2\tx\r\n"},
      {"ends\r", "ends\\u000d"},
      // C1 controls (U+009B is a one-character CSI)
      {"\xc2\x9b"
       "2J",
       "\\u009b2J"},
      {"\xc2\x85", "\\u0085"},
      // bidirectional overrides, embeddings, isolates and marks
      {"abc\xe2\x80\xae"
       "cba",
       "abc\\u202ecba"},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "\\u2066\\u2067\\u2068\\u2069"},
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},
      // bytes that are not UTF-8: those of the C1 range are escaped, others
      // (a single-byte encoding, a cut-off character) are kept
      {"\x9b"
       "2J",
       "\\x9b2J"},
      {"caf\xe9", "caf\xe9"},
      {"\xc0\xaf", "\xc0\xaf"},
      {"\xed\xa0\x80", "\xed\xa0\\x80"},
      {"\xe2\x80", "\xe2\\x80"},
      {"\xf0\x9f\x9b", "\xf0\\x9f\\x9b"},
      // backslashes are kept: a second pass changes nothing
      {"C:\\path\\u001b", "C:\\path\\u001b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SanitizeText(c.in), c.want) << c.in;
    EXPECT_EQ(SanitizeText(SanitizeText(c.in)), c.want) << c.in;
    EXPECT_EQ(NeedsSanitizing(c.in), c.in != c.want) << c.in;
  }
}

}  // namespace
}  // namespace zorv::terminal
