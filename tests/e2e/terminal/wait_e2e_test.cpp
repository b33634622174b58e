#include <gtest/gtest.h>
#include <signal.h>

#include "terminal_session.h"

namespace zorv::e2e::terminal {
namespace {

class WaitE2E : public LoggedInTest {
 protected:
  // A subaccount creation that waits with one poll a second.
  static std::vector<std::string> creation(const std::string& subdomain) {
    return {"create",         "accounts/subaccount",
            "--display-name", "Waited",
            "--subdomain",    subdomain,
            "--region",       "eu10",
            "--wait",         "15s"};
  }
  std::map<std::string, std::string> env(const std::string& term = "xterm") const {
    return home_.Env({{"TERM", term}, {"ZORV_MIN_ALLOWED_ASYNC_WAIT_DURATION_SECONDS", "1"}});
  }
  static void creationTakes(int milliseconds) {
    ASSERT_EQ(
        LoggedIn::Control("POST", "/__sandbox/config",
                          "{\"subaccountCreationDelayMs\": " + std::to_string(milliseconds) + "}")
            .status,
        200);
  }
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(WaitE2E, TheStatusLineAppearsUpdatesAndIsErasedOnATerminal) {
  creationTakes(3000);
  PtySession session(ZorvBinary(), creation("waited-on-a-terminal"), env(), KeptTerminal());
  EXPECT_EQ(session.Wait(), 0) << session.Output();
  const std::string& out = session.Output();
  const std::string line = "\r\x1b[2K";
  EXPECT_NE(out.find("Waiting for create accounts/subaccount: no status yet, 0s elapsed"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Waiting for create accounts/subaccount: last status 200, "),
            std::string::npos)
      << out;
  EXPECT_GE(count(out, "Waiting for create accounts/subaccount: "), 3u) << out;
  EXPECT_GE(count(out, line), 4u) << out;
  // Erased before the result: nothing of it after the last erase.
  const size_t erased = out.rfind(line);
  ASSERT_NE(erased, std::string::npos);
  EXPECT_EQ(out.find("Waiting for", erased), std::string::npos) << out.substr(erased);
  EXPECT_NE(out.find("Waited", erased), std::string::npos) << out.substr(erased);
}

TEST_F(WaitE2E, NothingOfItWithoutATerminalOrStyling) {
  creationTakes(1500);
  const RunOutput piped = RunZorv(home_, creation("waited-in-a-pipe"), env());
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ((piped.out + piped.err).find("Waiting for create"), std::string::npos) << piped.err;
  EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
  // A terminal that shows no styling.
  PtySession dumb(ZorvBinary(), creation("waited-on-a-dumb-terminal"), env("dumb"), KeptTerminal());
  EXPECT_EQ(dumb.Wait(), 0) << dumb.Output();
  EXPECT_EQ(dumb.Output().find("Waiting for create"), std::string::npos) << dumb.Output();
}

TEST_F(WaitE2E, CtrlCTellsThatTheOperationGoesOnAtTheServer) {
  creationTakes(60000);
  PtySession session(ZorvBinary(), creation("waited-and-interrupted"), env(), KeptTerminal());
  ASSERT_TRUE(session.Expect("last status 200", kExpectTimeout)) << session.Output();
  const size_t before = session.Output().size();
  session.Send("\x03");
  EXPECT_EQ(session.Wait(), 128 + SIGINT) << session.Output();
  const std::string rest = session.Output().substr(before);
  EXPECT_NE(rest.find("Interrupted. The operation goes on at the server; "), std::string::npos)
      << rest;
  EXPECT_NE(rest.find("zorv get accounts/subaccount "), std::string::npos) << rest;
  EXPECT_NE(rest.find(" shows its state.\r\n"), std::string::npos) << rest;
  EXPECT_EQ(session.SettingsNow(), session.SettingsBefore());
}

}  // namespace
}  // namespace zorv::e2e::terminal
