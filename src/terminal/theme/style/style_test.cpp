#include "terminal/theme/style/style.h"

#include <gtest/gtest.h>

#include "terminal/theme/style/table.h"
#include "terminal/theme/style/text.h"

namespace zorv::theme::style {
namespace {

const Color kRed{187, 0, 0};
const Color kBlue{10, 110, 209};

TEST(ParseColorTest, AcceptsHashAndSixHexDigits) {
  EXPECT_EQ(ParseColor("#0A6ED1"), kBlue);
  EXPECT_EQ(ParseColor("#bb0000"), kRed);
  EXPECT_EQ(ParseColor("0A6ED1"), std::nullopt);
  EXPECT_EQ(ParseColor("#0A6ED"), std::nullopt);
  EXPECT_EQ(ParseColor("#0A6EDG"), std::nullopt);
}

TEST(RenderTest, AppliesTheStyleAttributes) {
  Style fg;
  fg.foreground = kRed;
  Style bold;
  bold.bold = true;
  bold.uppercase = true;
  Style padded;
  padded.padding = {0, 1, 0, 1};
  Style centred;
  centred.width = 7;
  centred.alignHorizontal = 0.5;
  Style title;
  title.width = 8;
  title.background = kBlue;
  title.padding = {0, 1, 0, 1};
  Style wrapped;
  wrapped.width = 5;

  const struct {
    Style style;
    std::string text;
    std::string rendered;
  } cases[] = {
      {Style{}, "a\nb  ", "a\nb  "},  // the default style leaves text unchanged
      {fg, "x", "\x1b[38;2;187;0;0mx\x1b[0m"},
      {fg, "a\nb", "\x1b[38;2;187;0;0ma\x1b[0m\n\x1b[38;2;187;0;0mb\x1b[0m"},
      // A nested style's reset re-opens the outer style.
      {fg, "a\x1b[1mb\x1b[0mc", "\x1b[38;2;187;0;0ma\x1b[1mb\x1b[0m\x1b[38;2;187;0;0mc\x1b[0m"},
      {bold, "ok", "\x1b[1mOK\x1b[0m"},
      {padded, "ab", " ab "},
      {centred, "ab", "  ab   "},
      {title, "T", "\x1b[48;2;10;110;209m T      \x1b[0m"},
      {wrapped, "aaa bbb", "aaa  \nbbb  "},
  };
  for (const auto& c : cases) EXPECT_EQ(Render(c.style, c.text), c.rendered) << c.text;
}

TEST(RenderTest, DrawsAFrameAroundTheBlock) {
  Style box;
  box.border = RoundedBorder();
  box.padding = {0, 1, 0, 1};
  box.width = 8;
  EXPECT_EQ(Render(box, "Tip:\n  x"),
            "╭────────╮\n"
            "│ Tip:   │\n"
            "│   x    │\n"
            "╰────────╯");
  box.borderForeground = kBlue;
  box.width = 0;
  EXPECT_EQ(Render(box, "a"),
            "\x1b[38;2;10;110;209m╭───╮\x1b[0m\n"
            "\x1b[38;2;10;110;209m│\x1b[0m a \x1b[38;2;10;110;209m│\x1b[0m\n"
            "\x1b[38;2;10;110;209m╰───╯\x1b[0m");
}

BorderChars ascii() { return {"-", "-", "|", "|", "+", "+", "+", "+", "+", "+", "+", "+", "+"}; }

TEST(TableTest, DrawsHeaderRowsAndColumnLines) {
  Style header;
  header.uppercase = true;
  header.alignHorizontal = 0.5;
  header.padding = {0, 1, 0, 1};
  Style row;
  row.padding = {0, 1, 0, 1};
  Table t;
  t.Headers({"Key", "Text"}).Row({"a", "one"}).Row({"bb"}).Border(ascii());
  t.StyleFunc([&](int r) { return r == Table::kHeaderRow ? header : row; });
  EXPECT_EQ(t.Render(),
            "+-----+------+\n"
            "| KEY | TEXT |\n"
            "+-----+------+\n"
            "| a   | one  |\n"
            "| bb  |      |\n"
            "+-----+------+");
}

TEST(TableTest, FitsTheGivenWidth) {
  Style row;
  row.padding = {0, 1, 0, 1};
  Table t;
  t.Headers({"K", "V"}).Border(ascii()).StyleFunc([&](int) { return row; });
  // Spare room goes to the last column.
  t.Row({"a", "b"}).Width(12);
  EXPECT_EQ(t.Render(),
            "+---+------+\n"
            "| K | V    |\n"
            "+---+------+\n"
            "| a | b    |\n"
            "+---+------+");
  // Too wide: the widest column gives way and its text wraps.
  Table w;
  w.Row({"key", "one two three"}).Border(ascii()).StyleFunc([&](int) { return row; }).Width(15);
  EXPECT_EQ(w.Render(),
            "+-----+-------+\n"
            "| key | one   |\n"
            "|     | two   |\n"
            "|     | three |\n"
            "+-----+-------+");
}

TEST(TableTest, EmptyTableIsEmptyText) { EXPECT_EQ(Table().Render(), ""); }

// Each line of a table is its cells drawn by Render in their columns, whatever
// the cells hold: coloured and aligned rows, cells that are not ASCII, hold
// escapes or wrap, and rows with fewer cells than columns.
TEST(TableTest, EachCellIsDrawnAsItsStyleRendersIt) {
  Style header;
  header.bold = true;
  header.foreground = Color{10, 110, 209};
  header.alignHorizontal = 0.5;
  header.padding = {0, 1, 0, 2};
  Style odd;
  odd.background = Color{1, 2, 3};
  odd.padding = {0, 1, 0, 1};
  Style even;
  even.alignHorizontal = 1.0;
  even.padding = {0, 0, 0, 1};
  const std::vector<std::vector<std::string>> rows = {{"plain", "x"},
                                                      {"caf\xc3\xa9", "\x1b[1mbold\x1b[0m"},
                                                      {"only one"},
                                                      {"", "longer text here"}};
  const auto styleOf = [&](int r) {
    return r == Table::kHeaderRow ? header : (r % 2 == 0 ? odd : even);
  };
  Table t;
  t.Headers({"Name", "Value"}).Border(ascii()).StyleFunc(styleOf);
  for (const auto& r : rows) t.Row(r);
  const std::vector<int> widths = {10, 17};
  const auto line = [&](const std::vector<std::string>& cells, int r) {
    std::string out = "|";
    for (size_t c = 0; c < widths.size(); ++c) {
      Style s = styleOf(r);
      s.width = widths[c];
      out += Render(s, c < cells.size() ? cells[c] : "") + "|";
    }
    return out;
  };
  std::string expected = "+----------+-----------------+\n" + line({"Name", "Value"}, -1) +
                         "\n+----------+-----------------+\n";
  for (size_t r = 0; r < rows.size(); ++r) expected += line(rows[r], static_cast<int>(r)) + "\n";
  expected += "+----------+-----------------+";
  EXPECT_EQ(t.Render(), expected);

  // Cells that wrap in a narrow table: every line of a row is as wide as the
  // others, the cells of fewer lines filled with blank lines of their style.
  Table narrow;
  narrow.Headers({"Name", "Value"}).Border(ascii()).StyleFunc(styleOf).Width(20);
  for (const auto& r : rows) narrow.Row(r);
  const std::string out = narrow.Render();
  EXPECT_NE(out.find("longer|"), std::string::npos) << out;
  for (const std::string& l : SplitLines(out)) EXPECT_EQ(CellWidth(l), 20) << l;
}

}  // namespace
}  // namespace zorv::theme::style
