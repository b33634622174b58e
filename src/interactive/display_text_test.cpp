#include "interactive/display_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interactive/target_info.h"

namespace zorv::interactive {
namespace {

TEST(DisplayText, ReplacesWhatWouldSteerTheTerminalAndKeepsEveryScript) {
  const std::string r = "\uFFFD";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Plain Name", "Plain Name"},
      {"Red\x1b[31mAlert", "Red" + r + "[31mAlert"},
      {"Bell\aTab\tLine\nEnd\r", "Bell" + r + "Tab" + r + "Line" + r + "End" + r},
      {"del\x7f", "del" + r},
      {"c1\xc2\x9b"
       "2J",
       "c1" + r + "2J"},
      {"\u202eevil\u2066x\u2069\u200f", r + "evil" + r + "x" + r + r},
      {"\u0645\u062e\u062a\u0628\u0631", "\u0645\u062e\u062a\u0628\u0631"},
      {"\u7814\u7a76\u6240", "\u7814\u7a76\u6240"},
      {"bad\xff\xfe utf8", "bad" + r + r + " utf8"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DisplayText(in), out) << in;
}

TEST(DisplayText, TargetInformationShowsNamesSafely) {
  EXPECT_EQ(itemText({"subaccount", "s", "id", "A\x1b]0;title\aB", std::nullopt}),
            "A\uFFFD]0;title\uFFFDB (subaccount, ID: id)");
}

}  // namespace
}  // namespace zorv::interactive
