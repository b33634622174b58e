#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "login_e2e.h"
#include "support/json/json.h"

// What parallel runs and a full disk leave of a login: the record of one
// login (user, mail, server URL, target and session) whole, never a mix of
// two, and never a login that is gone before the new one is stored.
namespace zorv::e2e {
namespace {

using login::Member;

struct SeedLogin {
  std::string user;
  std::string password;
  std::string subdomain;
  std::string mail;
};

const SeedLogin kAliceDemo{login::kAlice, login::kAlicePassword, login::kDemoSubdomain,
                           "alice@example.com"};
// An account that only erin may see, so that the account check below fails
// for a session of anyone else.
const SeedLogin kErinDeepLabs{"erin", "Sandbox-Erin-1", "ostrel-deep-labs", "erin@example.com"};

class LoginRecordE2E : public login::LoginE2E {
 protected:
  std::vector<std::string> loginAs(const SeedLogin& who) const {
    return {"login",      "--url",      sandbox_.URL(), "--user",     who.user,
            "--password", who.password, "--subdomain",  who.subdomain};
  }
  // The server answers for the targeted account only to a session of a user
  // who may see it: so the stored session belongs to the stored target.
  RunOutput targetedAccount() const { return zorv({"get", "accounts/global-account"}); }
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> found;
    const std::filesystem::path dir = std::filesystem::path(home_.ConfigFile()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".config.json.tmp-")) found.push_back(name);
    }
    return found;
  }
};

TEST_F(LoginRecordE2E, OfTwoLoginsAtTheSameTimeTheLastWinsWhole) {
  const SeedLogin* logins[] = {&kAliceDemo, &kErinDeepLabs};
  for (int round = 0; round < 20; ++round) {
    RunOutput results[2];
    std::thread first([&] { results[0] = zorv(loginAs(*logins[0])); });
    std::thread second([&] { results[1] = zorv(loginAs(*logins[1])); });
    first.join();
    second.join();
    ASSERT_EQ(results[0].exitCode, 0) << results[0].err;
    ASSERT_EQ(results[1].exitCode, 0) << results[1].err;

    const json::Value cfg = config();
    const SeedLogin& winner =
        Member(cfg, "UserName") == json::Value(kErinDeepLabs.user) ? kErinDeepLabs : kAliceDemo;
    EXPECT_EQ(Member(cfg, "UserName"), json::Value(winner.user)) << "round " << round;
    EXPECT_EQ(Member(Member(cfg, "Authentication"), "Mail"), json::Value(winner.mail))
        << "round " << round;
    ASSERT_EQ(Member(cfg, "TargetHierarchy").Items().size(), 1u) << "round " << round;
    EXPECT_EQ(Member(Member(cfg, "TargetHierarchy").Items()[0], "Subdomain"),
              json::Value(winner.subdomain))
        << "round " << round;
    const RunOutput account = targetedAccount();
    EXPECT_EQ(account.exitCode, 0) << "round " << round << ": " << account.err;
  }
}

TEST_F(LoginRecordE2E, ALoginThatCannotBeSavedKeepsThePreviousLogin) {
  ASSERT_EQ(zorv(loginAs(kAliceDemo)).exitCode, 0);
  const std::string configBefore = ReadFile(home_.ConfigFile());
  const std::string sessionBefore = ReadFile(sessionFile());
  ASSERT_NE(sessionBefore, "");

  // The new login's file is longer than the old one (a longer account name):
  // files are limited to one byte less, as a disk that is full by then.
  const SeedLogin partnerLab{login::kAlice, login::kAlicePassword, "ostrel-partner-lab",
                             "alice@example.com"};
  TempHome scratch;
  const RunOutput measured = RunProgram(ZorvBinary(), loginAs(partnerLab),
                                        scratch.Env({{"SSL_CERT_FILE", sandbox_.CAFile()}}));
  ASSERT_EQ(measured.exitCode, 0) << measured.err;
  const size_t newSize = ReadFile(scratch.ConfigFile()).size();
  ASSERT_GT(newSize, configBefore.size());

  // SIGXFSZ ignored: a write beyond the limit fails as on a full disk.
  std::vector<std::string> limited{
      "-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(newSize - 1) + " \"$0\" \"$@\"",
      ZorvBinary()};
  for (const std::string& arg : loginAs(partnerLab)) limited.push_back(arg);
  const RunOutput r = RunProgram("/bin/sh", limited, env());
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Could not write configuration."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("The new login was not kept; your previous login, if any, is unchanged."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("We stored your configuration file"), std::string::npos) << r.out;

  EXPECT_EQ(ReadFile(home_.ConfigFile()), configBefore);
  EXPECT_EQ(ReadFile(sessionFile()), sessionBefore);
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
  const RunOutput account = targetedAccount();
  EXPECT_EQ(account.exitCode, 0) << account.err;
  EXPECT_NE(account.out.find("Ostrel Demo"), std::string::npos) << account.out;
}

TEST_F(LoginRecordE2E, CommandsDuringALoginUseThePreviousOne) {
  ASSERT_EQ(zorv(loginAs(kAliceDemo)).exitCode, 0);
  const std::string configBefore = ReadFile(home_.ConfigFile());
  const std::string sessionBefore = ReadFile(sessionFile());

  auto session = pty({"login", "--url", sandbox_.URL(), "--sso", "manual"});
  const std::string form = formPath(login::WordAfter(*session, "Please authenticate at: "));
  ASSERT_NE(form, "") << session->Output();
  // The login waits for the sign-in in the browser with its request open.
  const std::string waiting = "/login/" + versionSegment() + "/browser/";
  for (int i = 0; i < 200 && requests("POST", waiting) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_EQ(requests("POST", waiting), 1);

  const RunOutput meanwhile = targetedAccount();
  EXPECT_EQ(meanwhile.exitCode, 0) << meanwhile.err;
  EXPECT_NE(meanwhile.out.find("Ostrel Demo"), std::string::npos) << meanwhile.out;

  // The sign-in is abandoned: the previous login stays as it was.
  submitSignIn(form, login::kAlice, login::kAlicePassword, "cancel");
  EXPECT_EQ(session->Wait(), 3) << session->Output();
  EXPECT_EQ(ReadFile(home_.ConfigFile()), configBefore);
  EXPECT_EQ(ReadFile(sessionFile()), sessionBefore);
  EXPECT_EQ(targetedAccount().exitCode, 0);
}

}  // namespace
}  // namespace zorv::e2e
