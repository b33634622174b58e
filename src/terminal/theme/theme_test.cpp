#include "terminal/theme/theme.h"

#include <gtest/gtest.h>

#include <map>

#include "support/logger/logger.h"
#include "terminal/console/console.h"
#include "terminal/theme/style/terminal.h"

namespace zorv::theme {
namespace {

class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override { usePlatform({}, 0); }
  void TearDown() override {
    SetTheme("none");
    logger::SetSinkForTest(nullptr);
    logger::ConfigureLogging(false);
  }
  // An environment and a terminal width for standard output (0: no terminal).
  void usePlatform(const std::map<std::string, std::string>& env, int columns) {
    style::Platform p;
    p.getenv = [env](const std::string& name) -> std::optional<std::string> {
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    p.isTerminal = [columns](int) { return columns > 0; };
    p.columns = [columns](int) { return columns; };
    console_.UseCapabilities(p);
    SetTheme("none");
  }
  console::Console console_;
  console::Binding bound_{console_};
};

TEST_F(ThemeTest, ElementsOfTheThreeThemes) {
  usePlatform({}, 12);
  const Theme def = DefaultTheme();
  const Theme test = testTheme();
  const Theme& none = Unstyled();
  const struct {
    RendererPtr Theme::*element;
    std::string text;
    std::string inDefault;
    std::string inUnstyled;
    std::string inTest;
  } cases[] = {
      {&Theme::Success, "OK", "\x1b[38;2;16;126;62m✓ OK\x1b[0m", "OK", "<Success>OK</Success>"},
      {&Theme::Error, "ERROR", "\x1b[38;2;187;0;0m✗ ERROR\x1b[0m", "ERROR", "<Error>ERROR</Error>"},
      {&Theme::Canceled, "C", "\x1b[38;2;233;115;12m✕ C\x1b[0m", "C", "<Canceled>C</Canceled>"},
      {&Theme::Warning, "W", "\x1b[38;2;233;115;12m⚠ W\x1b[0m", "W", "<Warning>W</Warning>"},
      {&Theme::BulletPoint, "doc", "• doc", "doc", "<BulletPoint>doc</BulletPoint>"},
      {&Theme::Link, "u", "\x1b[38;2;77;177;255mu\x1b[0m", "u", "<Link>u</Link>"},
      {&Theme::Info, "i", "\x1b[38;2;106;109;112mi\x1b[0m", "i", "<Info>i</Info>"},
      {&Theme::Code, "c", "\x1b[38;2;10;110;209mc\x1b[0m", "c", "<Code>c</Code>"},
      {&Theme::ListNumber, "[1]", "\x1b[38;2;10;110;209m[1]\x1b[0m", "[1]",
       "<ListNumber>[1]</ListNumber>"},
      {&Theme::Prompt, "p", "\x1b[1mp\x1b[0m", "p", "<Prompt>p</Prompt>"},
      {&Theme::Text, "t  ", "t  ", "t  ", "<Text>t  </Text>"},
      // The title bar fills the terminal width.
      {&Theme::Title, "T", "\x1b[48;2;10;110;209m T          \x1b[0m", "T", "<Title>T</Title>"},
      // The tips box is as wide as the terminal less 2, frame included it fills it.
      {&Theme::Box, "Tip:",
       "\x1b[38;2;10;110;209m╭──────────╮\x1b[0m\n"
       "\x1b[38;2;10;110;209m│\x1b[0m Tip:     \x1b[38;2;10;110;209m│\x1b[0m\n"
       "\x1b[38;2;10;110;209m╰──────────╯\x1b[0m",
       "Tip:", "<Box>Tip:</Box>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((def.*c.element)->Render({c.text}), c.inDefault) << c.text;
    EXPECT_EQ((none.*c.element)->Render({c.text}), c.inUnstyled) << c.text;
    EXPECT_EQ((test.*c.element)->Render({c.text}), c.inTest) << c.text;
  }
}

TEST_F(ThemeTest, PartsAreJoinedBySpaceOrLineBreak) {
  EXPECT_EQ(DefaultTheme().Success->Render({"a", "b"}), "\x1b[38;2;16;126;62m✓ a b\x1b[0m");
  EXPECT_EQ(testTheme().Success->Render({"a", "b"}), "<Success>a\nb</Success>");
  EXPECT_EQ(NewCustomStyle({WithSetString(42)})->Render({"x"}), "42 x");
}

TEST_F(ThemeTest, TerminalWidthFallsBackTo80) {
  for (const auto& [columns, width] :
       std::vector<std::pair<int, int>>{{0, 80}, {-1, 80}, {100, 100}}) {
    usePlatform({}, columns);
    EXPECT_EQ(terminalWidth(), width);
  }
}

TEST_F(ThemeTest, SelectionAtStartUp) {
  using Env = std::map<std::string, std::string>;
  const struct {
    Env env;
    std::string setting;
    std::string success;  // how the current theme renders "OK"
    std::string trace;
  } cases[] = {
      {{}, "default", "\x1b[38;2;16;126;62m✓ OK\x1b[0m", "Using theme 'default'.\n"},
      {{}, "none", "OK", "Using theme 'none'.\n"},
      {{{"ZORV_USE_TEST_THEME", "true"}, {"NO_COLOR", "1"}},
       "default",
       "<Success>OK</Success>",
       ""},
      {{{"ZORV_USE_TEST_THEME", "TRUE"}}, "none", "OK", "Using theme 'none'.\n"},
      {{{"ZORV_USE_TEST_THEME", "1"}, {"NO_COLOR", "1"}},
       "default",
       "OK",
       "NO_COLOR environment variable is set. Disabling themed output.\n"},
      {{{"NO_COLOR", ""}},
       "default",
       "\x1b[38;2;16;126;62m✓ OK\x1b[0m",
       "Using theme 'default'.\n"},
  };
  for (const auto& c : cases) {
    usePlatform(c.env, 0);
    std::string trace;
    logger::ConfigureLogging(true);
    logger::SetSinkForTest([&](std::string_view line) {
      trace += std::string(line.substr(line.find(": ") + 2));  // without date and position
    });
    SelectTheme(c.setting);
    EXPECT_EQ(CurrentTheme().Success->Render({"OK"}), c.success) << c.setting;
    EXPECT_EQ(trace, c.trace) << c.setting;
  }
}

TEST_F(ThemeTest, UnknownThemeIsAProgrammingError) {
  EXPECT_DEATH(SetTheme("dark"), "Unknown theme");
}

TEST_F(ThemeTest, UnstyledTableKeepsPaddingAndPlainBorders) {
  usePlatform({}, 20);
  SetTheme("none");
  EXPECT_EQ(RenderTable({"Option", "Text"}, {{"--a", "one two"}, {"--b"}}),
            " --------+--------- \n"
            "  Option   Text     \n"
            " --------+--------- \n"
            "  --a      one two  \n"
            "  --b               \n"
            " --------+--------- ");
}

TEST_F(ThemeTest, DataRowsAlternateBetweenOddAndEvenStyles) {
  usePlatform({}, 30);
  SetTheme("default");
  const std::string table = RenderTable({"h"}, {{"r1"}, {"r2"}, {"r3"}});
  const std::string odd = "\x1b[38;2;245;246;247m r";
  EXPECT_NE(table.find(odd + "1"), std::string::npos) << table;
  EXPECT_EQ(table.find(odd + "2"), std::string::npos) << table;
  EXPECT_NE(table.find(" r2 "), std::string::npos) << table;
  EXPECT_NE(table.find(odd + "3"), std::string::npos) << table;
  EXPECT_NE(table.find("\x1b[1;38;2;10;110;209m"), std::string::npos);  // bold blue header
  EXPECT_NE(table.find("┌"), std::string::npos);
}

}  // namespace
}  // namespace zorv::theme
