#include "interactive/numbered_selection.h"

#include <gtest/gtest.h>

#include "interactive/scripted_console_for_test.h"
#include "terminal/theme/theme.h"

namespace zorv::interactive {
namespace {

using testing::ScriptedConsole;

TEST(NumberedSelectionTest, MarkersOfEntries) {
  EXPECT_EQ(makeSelectionEntry(-1), "[..]");
  EXPECT_EQ(makeSelectionEntry(0), "[.]");
  EXPECT_EQ(makeSelectionEntry(12), "[12]");
  EXPECT_EQ(EntryLine("[1]", 4, "name"), "   [1] name");
}

// The markers of a long list are styled once and come out the same as
// each styled on its own, in every theme.
TEST(NumberedSelectionTest, MarkersOfALongListAreTheSameAsEachOnItsOwn) {
  for (const char* name : {"none", "default", "test"}) {
    if (std::string(name) == "test") {
      theme::SetTestTheme();
    } else {
      theme::SetTheme(name);
    }
    for (const int highest : {1, 9, 10, 1000, 55001}) {
      const SelectionEntries markers(highest);
      for (const int i : {1, 2, 9, 10, 99, 100, 999, 1000, 55001}) {
        if (i <= highest) {
          EXPECT_EQ(markers(i), makeSelectionEntry(i)) << name << " " << i;
        }
      }
    }
  }
  theme::SetTheme("none");
}

TEST(NumberedSelectionTest, WhatAnAnswerStandsFor) {
  struct Case {
    std::string answer;
    bool navigation;
    std::optional<int> index;
  } cases[] = {
      {"1", false, 1},   {"3", false, 3},    {"+2", false, 2},
      {"4", false, {}},  {"0", false, {}},   {"-1", false, {}},
      {"", false, {}},   {"1.0", false, {}}, {"two", false, {}},
      {"..", false, {}}, {".", false, {}},   {"..", true, -1},
      {".", true, 0},    {"...", true, {}},  {"99999999999999999999", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSelectionAnswer(c.answer, 1, 3, c.navigation), c.index)
        << "'" << c.answer << "' navigation " << c.navigation;
  }
}

TEST(NumberedSelectionTest, AsksAgainWithTheHintOfTheAllowedAnswers) {
  struct Case {
    int maxIndex;
    bool up;
    bool here;
    std::vector<std::string> typed;
    int index;
    std::string hint;
  } cases[] = {
      {3, false, false, {"..", "2"}, 2, "Enter a number between 1 and 3, or use Ctrl+C to abort."},
      {3, true, true, {"7", "."}, 0, "Enter a number between 1 and 3, or use .. or ."},
      {3, true, false, {".", ".."}, -1, "Enter a number between 1 and 3, or use .."},
      {0, true, true, {"1", ".."}, -1, "Use .. or ."},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.typed);
    input::Prompt prompt;
    prompt.Reader = input::ClearTextInputReader;
    prompt.PromptPrefix = "Q";
    prompt.AllowEmptyValue = true;
    usererr::Result<int> index = selectByIndexOrNavigation(prompt, c.maxIndex, c.up, c.here);
    ASSERT_TRUE(index.ok()) << c.hint;
    EXPECT_EQ(*index, c.index) << c.hint;
    EXPECT_EQ(console.Shown(), "Q> " + c.hint + "\nQ> ");
  }
}

}  // namespace
}  // namespace zorv::interactive
