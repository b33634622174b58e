#include <gtest/gtest.h>

#include "scripting_fixture.h"

namespace zorv::e2e::scripting {
namespace {

class PasswordStdinE2E : public ScriptingE2E {
 protected:
  PasswordStdinE2E() { loginInSetUp_ = false; }

  std::vector<std::string> login(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"login", "--url", URL(), "--user", "alice"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

TEST_F(PasswordStdinE2E, TheFirstLineOfStandardInputIsThePassword) {
  for (const std::string& input :
       {std::string(kAlicePassword) + "\n", std::string(kAlicePassword) + "\r\n",
        std::string(kAlicePassword),  // no line end at all
        std::string(kAlicePassword) + "\nmore lines\n"}) {
    const RunOutput r = Zorv({"--verbose", "login", "--url", URL(), "--user", "alice",
                              "--password-stdin", "--subdomain", "ostrel-demo"},
                             {}, input);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Authentication successful"), std::string::npos) << r.out;
    // Neither the trace nor the screen nor the configuration holds it.
    EXPECT_EQ(r.err.find(kAlicePassword), std::string::npos);
    EXPECT_EQ(r.out.find(kAlicePassword), std::string::npos);
    EXPECT_EQ(ReadFile(home_.ConfigFile()).find(kAlicePassword), std::string::npos);
    EXPECT_NE(r.err.find("--password-stdin"), std::string::npos);
  }
  // The README's form, in a shell.
  const RunOutput sh =
      RunProgram("/bin/sh",
                 {"-c",
                  "printf '%s\\n' \"$PW\" | \"$ZORV\" login --url \"$URL\" --user alice "
                  "--password-stdin --subdomain ostrel-demo"},
                 home_.Env({{"PW", kAlicePassword}, {"ZORV", ZorvBinary()}, {"URL", URL()}}));
  EXPECT_EQ(sh.exitCode, 0) << sh.out << sh.err;
  EXPECT_EQ(Zorv({"list", "accounts/subaccount"}).exitCode, 0);
}

TEST_F(PasswordStdinE2E, TheLinesAfterThePasswordAnswerTheLaterQuestions) {
  // alice has several global accounts: the second line chooses one of them.
  const RunOutput r = Zorv(login({"--password-stdin"}), {}, std::string(kAlicePassword) + "\n1\n");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Current target:"), std::string::npos) << r.out;
}

TEST_F(PasswordStdinE2E, BadInputIsRefusedAndNothingIsSaved) {
  ASSERT_EQ(Zorv(login({"--password", kAlicePassword, "--subdomain", "ostrel-demo"})).exitCode, 0);
  const std::string configBefore = ReadFile(home_.ConfigFile());
  struct Case {
    std::vector<std::string> more;
    std::optional<std::string> input;
    std::string error;
  } cases[] = {
      {{"--password-stdin"},
       "",
       "No password was read from standard input: its first line is empty."},
      {{"--password-stdin"},
       std::nullopt,
       "No password was read from standard input: its first line is empty."},
      {{"--password-stdin"},
       "\n" + std::string(kAlicePassword) + "\n",
       "No password was read from standard input: its first line is empty."},
      {{"--password-stdin"},
       std::string(1 << 20, 'p') + "\n",
       "The first line of standard input is longer than 65,535 bytes and is not taken as a "
       "password."},
      {{"--password-stdin", "--password", "x"},
       std::string(kAlicePassword) + "\n",
       "Invalid command. Give the password either with '--password' or through standard input "
       "with '--password-stdin', not both."},
      {{"--password-stdin", "--sso"},
       std::string(kAlicePassword) + "\n",
       "Invalid command. Either run 'zorv login' with '--user' and '--password', or with '--sso'"},
  };
  for (const Case& c : cases) {
    const RunOutput r = Zorv(login(c.more), {}, c.input);
    EXPECT_EQ(r.exitCode, 1) << c.error << "\n" << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(home_.ConfigFile()), configBefore) << c.error;
  }
  // Still logged in with the session of before.
  EXPECT_EQ(Zorv({"list", "accounts/subaccount"}).exitCode, 0);
}

TEST_F(PasswordStdinE2E, AWrongPipedPasswordIsNotAskedForAgain) {
  const RunOutput r = Zorv(login({"--password-stdin", "--subdomain", "ostrel-demo"}), {},
                           "wrong\n" + std::string(kAlicePassword) + "\n");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(r.out.find("Password"), std::string::npos) << r.out;
}

TEST_F(PasswordStdinE2E, ATerminalOnStandardInputIsRefused) {
  PtySession session(ZorvBinary(), login({"--password-stdin"}), home_.Env());
  EXPECT_TRUE(
      session.Expect("'--password-stdin' reads the password from standard input, which is "
                     "a terminal."))
      << session.Output();
  EXPECT_EQ(session.Wait(), 1);
}

TEST_F(PasswordStdinE2E, HelpShowsTheOption) {
  Login();
  const RunOutput help = Zorv({"help", "login"});
  EXPECT_NE(help.out.find("--password-stdin"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("printf '%s\\n' \"$PW\" | zorv login"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace zorv::e2e::scripting
