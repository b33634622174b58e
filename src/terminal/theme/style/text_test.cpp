#include "terminal/theme/style/text.h"

#include <gtest/gtest.h>

namespace zorv::theme::style {
namespace {

TEST(CellWidthTest, CountsTerminalCells) {
  const struct {
    std::string text;
    int width;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\x1b[38;2;1;2;3mabc\x1b[0m", 3},             // escape sequences take no room
      {"\x1b]8;;https://x\x07link\x1b]8;;\x07", 4},  // so do hyperlinks
      {"✓ OK", 4},
      {"日本", 4},                      // wide characters
      {"e\xcc\x81", 1},                 // e + combining acute accent
      {"ae\u0301b\te", 4},              // the same between ASCII, and a tab (no cell)
      {"\xe2\x9d\xa4\xef\xb8\x8f", 2},  // heart with emoji presentation selector
      {"\xff", 1},                      // broken UTF-8 still takes a cell
  };
  for (const auto& c : cases) EXPECT_EQ(CellWidth(c.text), c.width) << c.text;
}

TEST(AdaptTest, RewritesColoursForTheDestination) {
  const std::string styled = "\x1b[1;38;2;187;0;0mERR\x1b[0m \x1b[48;2;10;110;209mT\x1b[0m";
  EXPECT_EQ(Adapt(styled, ColorProfile::TrueColor), styled);
  EXPECT_EQ(Adapt(styled, ColorProfile::NoColor), "ERR T");
  EXPECT_EQ(Adapt(styled, ColorProfile::ANSI256),
            "\x1b[1;38;5;124mERR\x1b[0m \x1b[48;5;26mT\x1b[0m");
  EXPECT_EQ(Adapt(styled, ColorProfile::ANSI16), "\x1b[1;31mERR\x1b[0m \x1b[104mT\x1b[0m");
  // A 256-colour sequence goes down to 16 colours; foreign sequences stay.
  EXPECT_EQ(Adapt("\x1b[38;5;231mW\x1b[2K", ColorProfile::ANSI16), "\x1b[97mW\x1b[2K");
  EXPECT_EQ(Adapt("a\x1b[2Kb\x1b]0;t\x07", ColorProfile::NoColor), "ab");
}

TEST(ToUpperTest, LeavesEscapesAlone) {
  EXPECT_EQ(ToUpper("\x1b[1mäbc\x1b[0m"), "\x1b[1mÄBC\x1b[0m");
}

TEST(WrapTest, BreaksLinesToWidth) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string text;
    int width;
    Lines lines;
  } cases[] = {
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 3, {"one", "two", "thr", "ee"}},
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      {"    tip text here", 10, {"    tip", "text here"}},
      {"日本語", 4, {"日本", "語"}},
      {"x", 0, {"x"}},
      // Styling open at a break is closed and reopened on the next line.
      {"a \x1b[1mbb cc\x1b[0m d", 4, {"a \x1b[1mbb\x1b[0m", "\x1b[1mcc\x1b[0m d"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Wrap(c.text, c.width), c.lines) << c.text;
}

TEST(SplitLinesTest, KeepsEmptyPieces) {
  EXPECT_EQ(SplitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b", ""}));
}

}  // namespace
}  // namespace zorv::theme::style
