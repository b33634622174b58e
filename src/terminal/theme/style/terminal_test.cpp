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
