#include "terminal/printer/printer.h"

#include <gtest/gtest.h>

#include "terminal/testing/terminal_fixture.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::printer {
namespace {

using theme::style::ColorProfile;

class PrinterTest : public testsupport::FixedTerminalTest {
 protected:
  void SetUp() override { UseColumns(30); }
};

TEST_F(PrinterTest, StyledTextConstructors) {
  EXPECT_EQ(EmptyText().text(), "");
  EXPECT_EQ(Simple("a %s").text(), "a %s");
  EXPECT_EQ(SimpleLines({"a", "", "b"}).text(), "a\n\nb");
  EXPECT_EQ(SimpleLines({}).text(), "");
  EXPECT_EQ(Localized(localize::GeneratorUsage, "zorv").text(), "Usage: zorv");
  EXPECT_EQ(Formatted("[%d]", 1234).text(), "[1,234]");
}

TEST_F(PrinterTest, SelectorsUseTheCurrentTheme) {
  theme::SetTestTheme();
  const StyledText t = Simple("x");
  const std::vector<std::pair<Print, std::string>> cases = {
      {t.Text(), "Text"},
      {t.Info(), "Info"},
      {t.Success(), "Success"},
      {t.Error(), "Error"},
      {t.Warning(), "Warning"},
      {t.Prompt(), "Prompt"},
      {t.Link(), "Link"},
      {t.Code(), "Code"},
      {t.Title(), "Title"},
      {t.BulletPoint(), "BulletPoint"},
      {t.LineNumber(), "ListNumber"},
      {t.Tips(), "Box"},
  };
  for (const auto& [print, name] : cases) {
    EXPECT_EQ(print.String(), "<" + name + ">x</" + name + ">");
  }
}

TEST_F(PrinterTest, SPrintlnJoinsRenderedElements) {
  theme::SetTestTheme();
  EXPECT_EQ(SPrintln({}), "");
  EXPECT_EQ(SPrintln({Simple("a").Code()}), "<Code>a</Code>");
  EXPECT_EQ(SPrintln({Simple("a").Text(), EmptyText().Text(), Simple("b").Info()}),
            "<Text>a</Text>\n<Text></Text>\n<Info>b</Info>");
}

TEST_F(PrinterTest, TipsBoxHeadingAndIndentation) {
  theme::SetTestTheme();
  EXPECT_EQ(TipsBox({}).String(), "<Box></Box>");
  EXPECT_EQ(TipsBox({"one"}).String(), "<Box>Tip:\n    one</Box>");
  EXPECT_EQ(TipsBox({"one", "two"}).String(), "<Box>Tips:\n    one\n    two</Box>");
}

TEST_F(PrinterTest, StatusLines) {
  const struct {
    const char* theme;  // "test", "none" or "default"
    void (*status)(Stream&);
    ColorProfile profile;
    std::string written;
  } cases[] = {
      {"none", StatusOK, ColorProfile::TrueColor, "OK\n"},
      {"none", StatusCanceled, ColorProfile::TrueColor, "CANCELED\n"},
      {"test", StatusFailed, ColorProfile::NoColor, "<Error>FAILED</Error>\n"},
      {"default", StatusError, ColorProfile::NoColor, "✗ ERROR\n"},
      {"default", StatusOK, ColorProfile::TrueColor, "\x1b[38;2;16;126;62m✓ OK\x1b[0m\n"},
      {"default", StatusCanceled, ColorProfile::ANSI256, "\x1b[38;5;166m✕ CANCELED\x1b[0m\n"},
  };
  for (const auto& c : cases) {
    theme::SetTheme("none");
    if (std::string(c.theme) == "test") {
      theme::SetTestTheme();
    } else {
      theme::SetTheme(c.theme);
    }
    BufferStream out(c.profile);
    c.status(out);
    EXPECT_EQ(out.str(), c.written) << c.theme;
    c.status(Discard());  // nothing to see, nothing to break
  }
}

TEST_F(PrinterTest, OutputToANonTerminalHasNoEscapes) {
  theme::SetTheme("default");
  BufferStream out(ColorProfile::NoColor);
  TestConsole().UseStreams(&out, nullptr);
  const Print p = Simple("done").Success();
  EXPECT_EQ(p.Sprint(), "✓ done");
  p.Println();
  Simple("tip").Tips().Println();
  EXPECT_EQ(out.str(),
            "✓ done\n"
            "╭────────────────────────────╮\n"
            "│ tip                        │\n"
            "╰────────────────────────────╯\n");
  EXPECT_NE(p.String().find("\x1b["), std::string::npos);  // composing keeps styling
}

}  // namespace
}  // namespace zorv::printer
