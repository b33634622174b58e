#include <gtest/gtest.h>

#include "scripting_fixture.h"

namespace zorv::e2e::scripting {
namespace {

using ColourE2E = ScriptingE2E;

bool styled(const std::string& text) { return text.find("\x1b[") != std::string::npos; }

TEST_F(ColourE2E, TheEnvironmentsColourConventionsDecideTheStylingOfAPipe) {
  struct Case {
    std::map<std::string, std::string> env;
    bool styled;
  } cases[] = {
      {{}, false},
      {{{"CLICOLOR_FORCE", "1"}}, true},
      {{{"FORCE_COLOR", "1"}}, true},
      {{{"FORCE_COLOR", "0"}}, false},
      {{{"CLICOLOR_FORCE", "0"}}, false},
      {{{"CLICOLOR", "1"}}, false},  // asks for colour only where it can be shown
      {{{"CLICOLOR_FORCE", "1"}, {"CLICOLOR", "0"}}, true},
      {{{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false},
      {{{"FORCE_COLOR", "3"}, {"NO_COLOR", "1"}}, false},
  };
  for (const Case& c : cases) {
    std::string env;
    for (const auto& [k, v] : c.env) env += k + "=" + v + " ";
    // The info page on standard output, the status word on the error stream.
    const RunOutput info = Zorv({"--info"}, c.env);
    EXPECT_EQ(info.exitCode, 0) << env << info.err;
    EXPECT_EQ(styled(info.out), c.styled) << env << "\n" << info.out;
    const RunOutput list = Zorv({"list", "accounts/subaccount"}, c.env);
    EXPECT_EQ(list.exitCode, 0) << env << list.err;
    EXPECT_EQ(styled(list.err), c.styled) << env << "\n" << list.err;
  }
  // The unstyled theme wins over forcing too.
  ASSERT_EQ(Zorv({"set", "config", "--theme", "none"}).exitCode, 0);
  const RunOutput none = Zorv({"--info"}, {{"CLICOLOR_FORCE", "1"}});
  EXPECT_FALSE(styled(none.out)) << none.out;
  EXPECT_FALSE(styled(none.err)) << none.err;
}

TEST_F(ColourE2E, ClicolorZeroTurnsStylingOffAtATerminal) {
  const auto screen = [&](const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> env = home_.Env(extra);
    env["TERM"] = "xterm-256color";
    PtySession session(ZorvBinary(), {"--info"}, env);
    EXPECT_EQ(session.Wait(), 0) << session.Output();
    return session.Output();
  };
  EXPECT_TRUE(styled(screen({})));
  EXPECT_FALSE(styled(screen({{"CLICOLOR", "0"}})));
  EXPECT_TRUE(styled(screen({{"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "1"}})));
  EXPECT_FALSE(styled(screen({{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}})));
}

}  // namespace
}  // namespace zorv::e2e::scripting
