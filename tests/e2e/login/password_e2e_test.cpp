#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "login_e2e.h"

namespace zorv::e2e::login {
namespace {

using PasswordLoginE2E = LoginE2E;

TEST_F(PasswordLoginE2E, GivenCredentialsLogInAndTheSessionGoesToTheCacheFile) {
  const RunOutput r = zorv(aliceLogin({"--subdomain", kDemoSubdomain}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Connecting to CLI server at " + sandbox_.URL() +
                       "...\n"
                       "Server certificate subject: CN=localhost,O=zorv sandbox\n"
                       "Server certificate fingerprint: "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Authentication successful\n\n"
                       "Current target:\n"
                       " Ostrel Demo (global account, subdomain: ostrel-demo)\n\n"
                       "We stored your configuration file at: " +
                       home_.ConfigFile() + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("'zorv target --set-favorites'"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Do you trust"), std::string::npos);

  const json::Value cfg = config();
  EXPECT_EQ(Member(cfg, "ServerURL"), json::Value(sandbox_.URL()));
  EXPECT_EQ(Member(cfg, "UserName"), json::Value("alice"));
  EXPECT_EQ(Member(Member(cfg, "Authentication"), "Mail"), json::Value("alice@example.com"));
  EXPECT_EQ(Member(Member(cfg, "TargetHierarchy").Items().at(0), "ID"), json::Value(kDemoGUID));
  // Without a Secret Service the session is kept in the cache folder only.
  ASSERT_NE(sessionFile(), "");
  const std::string session = ReadFile(sessionFile());
  EXPECT_FALSE(session.empty());
  EXPECT_EQ(ReadFile(home_.ConfigFile()).find(session), std::string::npos);
  EXPECT_EQ(ReadFile(home_.ConfigFile()).find(kAlicePassword), std::string::npos);
  EXPECT_EQ(r.out.find(session), std::string::npos);
  EXPECT_EQ(r.err.find(session), std::string::npos);

  // The stored session works for the next command.
  const RunOutput logout = zorv({"logout"});
  EXPECT_EQ(logout.exitCode, 0) << logout.err;
  EXPECT_NE(logout.out.find("alice@example.com"), std::string::npos) << logout.out;
}

TEST_F(PasswordLoginE2E, PromptedPasswordIsNeverEchoedAndMayBeTypedThreeTimes) {
  struct Case {
    std::vector<std::string> passwords;
    int exitCode;
    std::string ending;
  } cases[] = {
      {{"nope-1", "nope-2", kAlicePassword}, 0, "Authentication successful"},
      {{"nope-1", "nope-2", "nope-3"}, 2, "Login failed. Check your credentials."},
      {{"nope-1", ""}, 3, "You did not provide a password."},
  };
  int before = 0;
  for (const Case& c : cases) {
    auto session = pty({"login", "--url", sandbox_.URL(), "--subdomain", kDemoSubdomain});
    ASSERT_TRUE(session->Expect("User")) << session->Output();
    ASSERT_TRUE(session->Expect("> ")) << session->Output();
    session->Send(std::string(kAlice) + "\r");
    for (size_t i = 0; i < c.passwords.size(); ++i) {
      ASSERT_TRUE(ExpectCount(*session, "Password> ", i + 1)) << session->Output();
      session->Send(c.passwords[i] + "\r");
      if (i + 1 < c.passwords.size()) {
        ASSERT_TRUE(ExpectCount(*session,
                                "Wrong password? Try again or press ENTER to cancel login.", i + 1))
            << session->Output();
      }
    }
    EXPECT_EQ(session->Wait(), c.exitCode) << session->Output();
    EXPECT_NE(session->Output().find(c.ending), std::string::npos) << session->Output();
    for (const std::string& typed : c.passwords) {
      if (!typed.empty()) {
        EXPECT_EQ(session->Output().find(typed), std::string::npos) << typed;
      }
    }
    const int sent = requests("POST", "/login/");
    EXPECT_EQ(sent - before, c.passwords.back().empty() ? 1 : 3);
    before = sent;
  }
}

TEST_F(PasswordLoginE2E, EveryQuestionCanBeCancelled) {
  struct Step {
    std::string expect;
    std::string send;
  };
  struct Case {
    std::string label;
    std::vector<std::string> args;
    std::vector<Step> steps;
    int exitCode;
  };
  const std::string url = sandbox_.URL();
  const Case cases[] = {
      {"server URL",
       {"login"},
       {{"CLI server URL [" + std::string(kBuiltInDefaultServer) + "]> ", "\x03"}},
       3},
      {"trust",
       {"login"},
       {{"CLI server URL", url + "\r"}, {"Do you trust this server? [no]> ", "\x03"}},
       3},
      {"trust answered with ENTER",
       {"login"},
       {{"CLI server URL", url + "\r"}, {"Do you trust this server? [no]> ", "\r"}},
       3},
      {"user", {"login", "--url", url}, {{"User> ", "\x03"}}, 3},
      {"password", {"login", "--url", url, "--user", kAlice}, {{"Password> ", "\r"}}, 3},
      {"password interrupted",
       {"login", "--url", url, "--user", kAlice},
       {{"Password> ", "\x03"}},
       130},
      {"global account", aliceLogin(), {{"Choose option> ", "\x03"}}, 3},
  };
  for (const Case& c : cases) {
    auto session = pty(c.args);
    for (const Step& step : c.steps) {
      ASSERT_TRUE(session->Expect(step.expect)) << c.label << ":\n" << session->Output();
      // A cancel that the line editor reads as a key needs its raw mode on.
      if (step.send == "\x03" && c.exitCode == 3) {
        ASSERT_TRUE(session->WaitForRawMode());
      }
      session->Send(step.send);
    }
    EXPECT_EQ(session->Wait(), c.exitCode) << c.label << ":\n" << session->Output();
    expectLoggedOut(c.label);
  }
}

TEST_F(PasswordLoginE2E, ClosedInputEndsEveryQuestion) {
  struct Case {
    std::string label;
    std::vector<std::string> args;
    std::string input;  // what was typed before the input ended
    std::string error;
  };
  const std::string url = sandbox_.URL();
  const Case cases[] = {
      {"server URL", {"login"}, "", "Reading input failed: EOF"},
      {"trust", {"login"}, url + "\n", "Reading input failed: EOF"},
      {"user", {"login", "--url", url}, "", "Reading input failed: EOF"},
      {"password",
       {"login", "--url", url, "--user", kAlice},
       "",
       "Sorry. Interactive password input is not supported in the current shell. Try 'zorv login "
       "--sso' or use a different shell."},
      {"global account", aliceLogin(), "", "Reading input failed: EOF"},
  };
  for (const Case& c : cases) {
    const RunOutput r = zorv(c.args, c.input);
    EXPECT_EQ(r.exitCode, 1) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.label << ": " << r.err;
    expectLoggedOut(c.label);
  }
}

// A closed standard input descriptor must not be taken over by a file or
// socket that the program opens later: the question then reads nothing.
TEST_F(PasswordLoginE2E, ClosedStandardInputDescriptorGivesNoAnswers) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"login"}, aliceLogin()}) {
    std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" <&-", ZorvBinary()};
    shell.insert(shell.end(), args.begin(), args.end());
    const RunOutput r = RunProgram("/bin/sh", shell, env());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Reading input failed: EOF"), std::string::npos) << r.err;
    expectLoggedOut(args.back());
  }
}

TEST_F(PasswordLoginE2E, InvalidSingleSignOnModeAndMissingIdentityProviderForAJwt) {
  RunOutput r = zorv({"login", "--sso", "maybe"});
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_NE(r.err.find("'maybe' is not a valid value. Use '--sso', or '--sso MODE' with "
                       "'browser', 'manual', or 'none' as MODE."),
            std::string::npos)
      << r.err;
  r = zorv({"login", "--url", sandbox_.URL(), "--jwt", kCarolJwt});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(requests("GET", "/login/"), 0);
}

// A password typed ahead (or pasted) together with the user name, and the
// answer to the question after it, each reach their own question: the
// password is taken by the hidden input and never shown, where it used to be
// lost to it and echoed as the answer to the next question in clear.
TEST_F(PasswordLoginE2E, PasswordTypedAheadWithTheUserNameIsTakenHiddenAndNeverShown) {
  auto session = pty({"login", "--url", sandbox_.URL()});
  ASSERT_TRUE(session->Expect("User> ")) << session->Output();
  ASSERT_TRUE(session->WaitForRawMode()) << session->Output();
  session->Send("erin\rSandbox-Erin-1\r5\r");
  EXPECT_EQ(session->Wait(), 0) << session->Output();
  EXPECT_NE(session->Output().find("Authentication successful"), std::string::npos)
      << session->Output();
  EXPECT_EQ(session->Output().find("Sandbox-Erin-1"), std::string::npos) << session->Output();
  const json::Value target = Member(config(), "TargetHierarchy").Items().at(0);
  EXPECT_EQ(Member(target, "Subdomain"), json::Value("ostrel-deep-labs"));
}

// The core files in a folder.
std::vector<std::string> coreFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == "core" || name.rfind("core.", 0) == 0) found.push_back(name);
  }
  return found;
}

// While a login asks for the password, zorv holds secrets in memory: a signal
// that dumps core (SIGABRT, SIGQUIT; here SIGABRT, which zorv leaves to its
// default action) writes no core file of it, where the same signal leaves one
// of an ordinary program run the same way.
TEST_F(PasswordLoginE2E, NoCoreFileOfALoginThatASignalEnds) {
  std::string pattern = ReadFile("/proc/sys/kernel/core_pattern");
  while (!pattern.empty() && pattern.back() == '\n') pattern.pop_back();
  if (pattern.empty() || pattern.find('/') != std::string::npos || pattern[0] == '|') {
    GTEST_SKIP() << "core files are not written into the working folder here: " << pattern;
  }
  const auto coreFolderFor = [&](const std::string& name) {
    const std::string folder = home_.Path() + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
  };
  PtySession::Options options;
  options.coreFolder = coreFolderFor("ordinary");
  {
    PtySession ordinary("/bin/sh", {"-c", "echo started; exec sleep 30"}, env(), options);
    ASSERT_TRUE(ordinary.Expect("started")) << ordinary.Output();
    ordinary.Signal(SIGABRT);
    ASSERT_EQ(ordinary.Wait(), 128 + SIGABRT);
  }
  if (coreFilesIn(options.coreFolder).empty()) {
    GTEST_SKIP() << "this system writes no core files for the tests (core file limit or setting)";
  }

  options.coreFolder = coreFolderFor("login");
  options.columns = 100;
  options.rows = 40;
  PtySession login(ZorvBinary(), {"login", "--url", sandbox_.URL()}, env(), options);
  ASSERT_TRUE(login.Expect("User> ")) << login.Output();
  login.WaitForRawMode();
  login.Send(std::string(kAlice) + "\r");
  ASSERT_TRUE(login.Expect("Password> ")) << login.Output();
  login.Send("Secret-typed-so-far");
  // The typed characters reach zorv (or not yet): it is ended while it holds
  // what it read.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  login.Signal(SIGABRT);
  EXPECT_EQ(login.Wait(), 128 + SIGABRT) << login.Output();
  EXPECT_EQ(coreFilesIn(options.coreFolder), std::vector<std::string>{}) << options.coreFolder;
}

}  // namespace
}  // namespace zorv::e2e::login
