#include "interactive/server_url_choice.h"

#include <gtest/gtest.h>

#include "interactive/scripted_console_for_test.h"

namespace zorv::interactive {
namespace {

using testing::ScriptedConsole;

const std::string kDefault = "https://cli.zorv.example";
const std::string kCurrent = "https://current.example.com";

TEST(SelectServerUrlTest, ListsDefaultThenSortedTrustedURLsAndMapsAnswers) {
  struct Case {
    std::vector<std::string> typed;
    std::string chosen;
  } cases[] = {
      {{"1"}, kDefault},
      {{"2"}, "https://a.example.com"},
      {{"3"}, "https://b.example.com"},
      {{""}, kCurrent},
      {{"  https://typed.example.com  "}, "https://typed.example.com"},
      {{"4", "0", "-1", "3"}, "https://b.example.com"},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.typed);
    std::vector<std::string> trusted{"https://b.example.com", "https://a.example.com"};
    usererr::Result<std::string> chosen = SelectServerUrl(trusted, kCurrent, kDefault);
    ASSERT_TRUE(chosen.ok()) << c.typed.front() << ": " << chosen.error().Message();
    EXPECT_EQ(*chosen, c.chosen) << c.typed.front();
    EXPECT_EQ(trusted,
              (std::vector<std::string>{"https://a.example.com", "https://b.example.com"}));
  }
}

TEST(SelectServerUrlTest, TranscriptRepeatsTheQuestionAfterARangeHint) {
  ScriptedConsole console({"4", ""});
  std::vector<std::string> trusted{"https://b.example.com", "https://a.example.com"};
  ASSERT_TRUE(SelectServerUrl(trusted, kCurrent, kDefault).ok());
  const std::string prompt = "CLI server URL [" + kCurrent + "]> ";
  EXPECT_EQ(console.Shown(),
            "Choose an option or type a new URL:\n"
            "  [1] " +
                kDefault +
                "\n"
                "  [2] https://a.example.com\n"
                "  [3] https://b.example.com\n" +
                prompt + "\nEnter a number between 1 and 3, or use Ctrl+C to abort.\n" + prompt);
}

TEST(SelectServerUrlTest, MarkersAlignFromTheTenthOption) {
  std::vector<std::string> options;
  for (int i = 1; i <= 10; ++i) options.push_back("https://s" + std::to_string(i) + ".example");
  const std::vector<std::string> lines = ServerUrlOptionLines(options);
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], "   [1] https://s1.example");
  EXPECT_EQ(lines[10], "  [10] https://s10.example");
}

TEST(SelectServerUrlTest, WithoutTrustedURLsNothingIsListedAndNumbersAreNoURL) {
  ScriptedConsole console({"5", ""});
  std::vector<std::string> trusted;
  usererr::Result<std::string> chosen = SelectServerUrl(trusted, kCurrent, kDefault);
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(*chosen, kCurrent);
  const std::string prompt = "CLI server URL [" + kCurrent + "]> ";
  EXPECT_EQ(console.Shown(), prompt + "\nCLI server URL is not valid: 5\n" + prompt);
}

TEST(SelectServerUrlTest, EndsWithTheErrorOfTheQuestion) {
  struct Case {
    std::vector<std::string> typed;
    std::string current;
    std::string message;
    int exitCode;
  } cases[] = {
      {{""}, "", "You did not provide a CLI server URL.", 3},
      // Nothing to answer it: the error names the parameter that does.
      {{},
       kCurrent,
       "Reading input failed: EOF\n\nTip:\n    No terminal can answer this question: give the "
       "value with '--url'.",
       1},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.typed);
    std::vector<std::string> trusted{"https://a.example.com"};
    usererr::Result<std::string> chosen = SelectServerUrl(trusted, c.current, kDefault);
    ASSERT_FALSE(chosen.ok()) << c.message;
    EXPECT_EQ(chosen.error().Message(), c.message);
    EXPECT_EQ(usererr::ToInt(chosen.error().ExitCode()), c.exitCode);
  }
}

}  // namespace
}  // namespace zorv::interactive
