#include "interactive/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/target_info.h"

namespace zorv::interactive {
namespace {

TEST(DisplayText, WritesWhatWouldSteerTheTerminalVisiblyAndKeepsEveryScript) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Plain Name", "Plain Name"},
      {"Red\x1b[31mAlert", "Red\\u001b[31mAlert"},
      {"Bell\aTab\tLine\nEnd\r", "Bell\\u0007Tab\\u0009Line\\u000aEnd\\u000d"},
      {"Two\r\nLines", "Two\\u000d\\u000aLines"},
      {"\u202eevil\u2066x\u2069", "\\u202eevil\\u2066x\\u2069"},
      {"\u0645\u062e\u062a\u0628\u0631", "\u0645\u062e\u062a\u0628\u0631"},
      {"\u7814\u7a76\u6240", "\u7814\u7a76\u6240"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(DisplayText(in), out) << in;
    // Appended, the same text follows what was there.
    std::string appended = "> ";
    AppendDisplayText(appended, in);
    EXPECT_EQ(appended, "> " + out) << in;
  }
}

TEST(DisplayText, TargetInformationShowsNamesSafely) {
  EXPECT_EQ(itemText({"subaccount", "s", "id", "A\x1b]0;title\aB", std::nullopt}),
            "A\\u001b]0;title\\u0007B (subaccount, ID: id)");
}

}  // namespace
}  // namespace zorv::interactive
