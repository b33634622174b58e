#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "terminal_session.h"

namespace zorv::e2e::terminal {
namespace {

class SignalsE2E : public LoggedInTest {
 protected:
  std::map<std::string, std::string> env() const { return home_.Env({{"TERM", "xterm"}}); }

  // A login that stops at the password prompt.
  std::unique_ptr<PtySession> atPasswordPrompt() {
    auto session = std::make_unique<PtySession>(
        ZorvBinary(),
        std::vector<std::string>{"login", "--url", LoggedIn::Server().URL(), "--user", "alice"},
        env(), KeptTerminal());
    EXPECT_TRUE(session->Expect("Password", kExpectTimeout)) << session->Output();
    return session;
  }

  // A deletion that stops at its yes/no question (raw mode).
  std::unique_ptr<PtySession> atConfirmation() {
    auto session =
        std::make_unique<PtySession>(ZorvBinary(),
                                     std::vector<std::string>{"delete", "accounts/subaccount",
                                                              std::string("-=") + kTrialSubaccount},
                                     env(), KeptTerminal());
    EXPECT_TRUE(session->Expect("[no]> ", kExpectTimeout)) << session->Output();
    return session;
  }
};

// What the program wrote after the prompt ends with a line end: the shell's
// prompt does not start behind it.
void expectLineEndedAfter(const PtySession& s, const std::string& prompt) {
  const size_t at = s.Output().rfind(prompt);
  ASSERT_NE(at, std::string::npos) << s.Output();
  const std::string rest = s.Output().substr(at + prompt.size());
  EXPECT_NE(rest.find('\n'), std::string::npos) << "after the prompt: [" << rest << "]";
}

TEST_F(SignalsE2E, TerminatingSignalsAtAPromptRestoreTheTerminal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    for (const bool password : {true, false}) {
      auto session = password ? atPasswordPrompt() : atConfirmation();
      // The prompt has changed the terminal (echo off, non-canonical).
      EXPECT_NE(session->SettingsNow(), session->SettingsBefore()) << signal;
      session->Signal(signal);
      EXPECT_EQ(session->Wait(), 128 + signal) << signal << "\n" << session->Output();
      EXPECT_EQ(session->SettingsNow(), session->SettingsBefore())
          << "signal " << signal << (password ? " at the password" : " at the question");
      expectLineEndedAfter(*session, password ? "Password> " : "[no]> ");
    }
  }
}

TEST_F(SignalsE2E, CtrlCAtThePasswordPromptEndsTheLineAndTheProcess) {
  auto session = atPasswordPrompt();
  session->Send("sec\x03");
  EXPECT_EQ(session->Wait(), 128 + SIGINT) << session->Output();
  EXPECT_EQ(session->SettingsNow(), session->SettingsBefore());
  expectLineEndedAfter(*session, "Password> ");
}

TEST_F(SignalsE2E, CtrlCDuringABrowserLoginEndsTheLine) {
  PtySession session(ZorvBinary(), {"login", "--url", LoggedIn::Server().URL(), "--sso", "manual"},
                     env(), KeptTerminal());
  ASSERT_TRUE(session.Expect("/browser/", kExpectTimeout)) << session.Output();
  // Until the sandbox holds the client's request.
  for (int i = 0; i < 200; ++i) {
    if (LoggedIn::Control("GET", "/__sandbox/browser-logins").body.find("\"clientWaiting\":true") !=
        std::string::npos) {
      break;
    }
    usleep(20000);
  }
  session.Expect("never", 0, std::chrono::milliseconds(100));
  const size_t before = session.Output().size();
  session.Send("\x03");
  EXPECT_EQ(session.Wait(), 128 + SIGINT) << session.Output();
  // The terminal echoes "^C"; the line ends after it.
  const std::string rest = session.Output().substr(before);
  EXPECT_NE(rest.find("^C"), std::string::npos) << rest;
  EXPECT_NE(rest.find('\n', rest.find("^C")), std::string::npos) << "[" << rest << "]";
  EXPECT_EQ(session.SettingsNow(), session.SettingsBefore());
}

}  // namespace
}  // namespace zorv::e2e::terminal
