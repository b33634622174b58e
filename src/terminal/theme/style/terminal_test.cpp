#include "terminal/theme/style/terminal.h"

#include <gtest/gtest.h>

#include <map>

namespace zorv::theme::style {
namespace {

TEST(DetectProfileTest, FollowsStreamAndEnvironment) {
  using Env = std::map<std::string, std::string>;
  const struct {
    bool terminal;
    Env env;
    ColorProfile profile;
  } cases[] = {
      {false, {{"COLORTERM", "truecolor"}, {"TERM", "xterm-256color"}}, ColorProfile::NoColor},
      {true, {{"COLORTERM", "truecolor"}, {"TERM", "xterm"}}, ColorProfile::TrueColor},
      {true, {{"COLORTERM", "24bit"}}, ColorProfile::TrueColor},
      {true, {{"TERM", "xterm-direct"}}, ColorProfile::TrueColor},
      {true, {{"TERM", "xterm-256color"}}, ColorProfile::ANSI256},
      {true, {{"TERM", "xterm"}}, ColorProfile::ANSI16},
      {true, {{"TERM", "dumb"}, {"COLORTERM", "truecolor"}}, ColorProfile::NoColor},
      {true, {{"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}}, ColorProfile::NoColor},
      {true, {{"NO_COLOR", ""}, {"TERM", "xterm"}}, ColorProfile::ANSI16},  // empty is unset
      {true, {}, ColorProfile::NoColor},
      // The colour conventions: forcing keeps colours in a pipe, CLICOLOR=0
      // drops them at a terminal, NO_COLOR wins over both.
      {false, {{"CLICOLOR_FORCE", "1"}}, ColorProfile::ANSI16},
      {false, {{"CLICOLOR_FORCE", "1"}, {"TERM", "xterm-256color"}}, ColorProfile::ANSI256},
      {false, {{"CLICOLOR_FORCE", "0"}, {"TERM", "xterm"}}, ColorProfile::NoColor},
      {false, {{"CLICOLOR_FORCE", ""}, {"TERM", "xterm"}}, ColorProfile::NoColor},
      {false, {{"FORCE_COLOR", "1"}}, ColorProfile::ANSI16},
      {false, {{"FORCE_COLOR", "true"}, {"TERM", "dumb"}}, ColorProfile::ANSI16},
      {false, {{"FORCE_COLOR", "2"}}, ColorProfile::ANSI256},
      {false, {{"FORCE_COLOR", "3"}}, ColorProfile::TrueColor},
      {false, {{"FORCE_COLOR", "false"}, {"TERM", "xterm"}}, ColorProfile::NoColor},
      {true, {{"FORCE_COLOR", "0"}, {"TERM", "xterm"}}, ColorProfile::ANSI16},
      {true, {{"CLICOLOR", "0"}, {"TERM", "xterm"}}, ColorProfile::NoColor},
      {true, {{"CLICOLOR", "1"}, {"TERM", "xterm"}}, ColorProfile::ANSI16},
      {false, {{"CLICOLOR", "1"}, {"TERM", "xterm"}}, ColorProfile::NoColor},
      {false, {{"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "1"}}, ColorProfile::ANSI16},
      {false, {{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, ColorProfile::NoColor},
      {true, {{"NO_COLOR", "1"}, {"FORCE_COLOR", "3"}}, ColorProfile::NoColor},
  };
  for (const auto& c : cases) {
    const auto getenv = [&](const std::string& name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(DetectProfile(c.terminal, getenv), c.profile);
  }
}

}  // namespace
}  // namespace zorv::theme::style
