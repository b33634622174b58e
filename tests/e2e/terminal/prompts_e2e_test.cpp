#include <gtest/gtest.h>

#include "terminal_session.h"

namespace zorv::e2e::terminal {
namespace {

class JsonPromptsE2E : public SandboxTest {
 protected:
  // `answers | zorv args | jq -c .`, with bash's pipefail: standard output
  // must be one JSON document or nothing.
  RunOutput throughJq(const std::string& answers, const std::vector<std::string>& args) {
    const std::string script = "set -o pipefail; printf %s " + ShellQuoted({answers}) +
                               " | \"$ZORV\" " + ShellQuoted(args) + " | jq -c .";
    return RunProgram("/bin/bash", {"-c", script}, home_.Env({{"ZORV", ZorvBinary()}}));
  }
};

TEST_F(JsonPromptsE2E, LoginPromptsGoToTheErrorStream) {
  ASSERT_EQ(LoggedIn::Control("POST", "/__sandbox/reset").status, 204);
  // The server URL (a value prompt with a default), the trust question (a
  // boolean prompt), the user and the global account choice.
  const RunOutput r = throughJq(LoggedIn::Server().URL() + "\nyes\nalice\n2\n",
                                {"--format", "json", "login", "--password", "Sandbox-Alice-1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  for (const char* prompt : {"CLI server URL", "Do you trust this server? [no]> ", "User> ",
                             "Choose option> ", "[2] Ostrel Partner Lab"}) {
    EXPECT_NE(r.err.find(prompt), std::string::npos) << prompt << "\n" << r.err;
  }
  // The text format keeps the prompts where they were.
  TempHome text;
  const RunOutput t =
      RunZorv(text, {"login", "--url", LoggedIn::Server().URL(), "--password", "Sandbox-Alice-1"},
              {}, std::string("alice\n2\n"));
  EXPECT_EQ(t.exitCode, 0) << t.err;
  EXPECT_NE(t.out.find("User> "), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("Choose option> "), std::string::npos) << t.out;
}

TEST_F(JsonPromptsE2E, AConfirmedCommandPrintsOnlyItsDocument) {
  LoggedIn::LogIn(home_);
  const RunOutput r = throughJq("yes\n", {"--format", "json", "delete", "accounts/subaccount",
                                          std::string("-=") + kTrialSubaccount});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(std::string("\"guid\":\"") + kTrialSubaccount + "\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("Do you really want to delete subaccount"), std::string::npos) << r.err;
  // A declined question: nothing on standard output.
  const RunOutput no = throughJq("no\n", {"--format", "json", "delete", "accounts/subaccount",
                                          "-=7b27e4d6-da60-4d89-ad99-ceacb4b5e355"});
  EXPECT_NE(no.exitCode, 0);
  EXPECT_EQ(no.out, "");
}

// The full-screen favorites choice is a prompt too: with the JSON format its
// screen goes to the error stream (the terminal here), and standard output
// (a file here) gets none of it.
TEST_F(JsonPromptsE2E, TheFavoritesChoiceDrawsOnTheErrorStream) {
  LoggedIn::LogIn(home_);
  const std::string out = home_.Path() + "/out";
  PtySession session(ZorvBinary(), {"--format", "json", "target", "--set-favorites"},
                     home_.Env({{"TERM", "xterm"}}), KeptTerminal(out));
  ASSERT_TRUE(session.Expect("Select Global Account favorites", kExpectTimeout))
      << session.Output();
  session.Send(" ");
  session.Send("\r");
  EXPECT_EQ(session.Wait(), 0) << session.Output();
  const std::string written = ReadFile(out);
  EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
  EXPECT_EQ(written.find("Select Global Account favorites"), std::string::npos) << written;
}

}  // namespace
}  // namespace zorv::e2e::terminal
