#include "terminal/console/console.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace zorv::console {
namespace {

using theme::style::ColorProfile;

// A terminal on standard output only, with the given environment.
theme::style::Platform facts(std::map<std::string, std::string> env) {
  theme::style::Platform p;
  p.getenv = [env](const std::string& name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  p.isTerminal = [](int fd) { return fd == platform::kStdout; };
  p.columns = [](int fd) { return fd == platform::kStdout ? 100 : 0; };
  return p;
}

TEST(ConsoleTest, BindingsNestAndGiveBackTheConsoleBoundBefore) {
  Console& process = Current();
  Console outer;
  Console inner;
  {
    const Binding a(outer);
    EXPECT_EQ(&Current(), &outer);
    {
      const Binding b(inner);
      EXPECT_EQ(&Current(), &inner);
    }
    EXPECT_EQ(&Current(), &outer);
  }
  EXPECT_EQ(&Current(), &process);
  EXPECT_NE(outer.Id(), inner.Id());
}

TEST(ConsoleTest, ItsOwnStreamsShowWhatItsTerminalFactsAllow) {
  Console console({}, facts({{"TERM", "xterm-256color"}}));
  EXPECT_EQ(console.Stdout().Profile(), ColorProfile::ANSI256);
  EXPECT_EQ(console.Stderr().Profile(), ColorProfile::NoColor);  // no terminal
  EXPECT_EQ(console.ProfileOf(platform::kStdout), ColorProfile::ANSI256);
  EXPECT_EQ(console.StartupStdoutProfile(), ColorProfile::ANSI256);

  // Detected once: later changes of the facts leave the start-up value.
  console.UseCapabilities(facts({{"TERM", "xterm"}, {"NO_COLOR", "1"}}));
  EXPECT_EQ(console.Stdout().Profile(), ColorProfile::NoColor);
  EXPECT_EQ(console.StartupStdoutProfile(), ColorProfile::ANSI256);

  // Other streams: output goes there, and the capability is detected anew.
  BufferStream out(ColorProfile::TrueColor);
  console.UseStreams(&out, nullptr);
  console.Stdout().Write("x");
  EXPECT_EQ(out.str(), "x");
  EXPECT_EQ(console.StartupStdoutProfile(), ColorProfile::TrueColor);
  EXPECT_EQ(console.Stderr().Profile(), ColorProfile::NoColor);
}

TEST(ConsoleTest, HiddenAnswersGivenAheadComeInOrderThenTheKeyboard) {
  Console console;
  EXPECT_EQ(console.NextHiddenAnswer(), std::nullopt);
  int asked = 0;
  console.UseHiddenAnswers([&asked]() -> std::optional<std::string> {
    return ++asked == 1 ? std::optional<std::string>("first") : std::nullopt;
  });
  EXPECT_EQ(console.NextHiddenAnswer(), "first");
  EXPECT_EQ(console.NextHiddenAnswer(), std::nullopt);
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace zorv::console
