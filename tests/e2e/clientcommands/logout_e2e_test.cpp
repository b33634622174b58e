#include <gtest/gtest.h>

#include <string>

#include "client_state.h"
#include "harness.h"

namespace zorv::e2e::clientcommands {
namespace {

int logoutRequests(const Sandbox& sandbox) {
  int count = 0;
  for (const JournalEntry& entry : Journal(sandbox)) {
    if (entry.method == "POST" && entry.path == "/logout/" + VersionSegment()) ++count;
  }
  return count;
}

class LogoutE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.Started()) << sandbox_.Banner();
    ZORV_SKIP_UNLESS_DISPATCHED({"logout"});
  }

  TempHome home_;
  Sandbox sandbox_;
};

TEST_F(LogoutE2E, EndsTheSessionAtTheServerAndKeepsTheServerForTheNextLogin) {
  const Login login =
      PrepareLogin(home_, sandbox_, "alice", "Sandbox-Alice-1", "ostrel-demo", "Ostrel Demo");
  ASSERT_FALSE(login.sessionID.empty());
  ASSERT_TRUE(FileExists(SessionFile(home_)));

  const RunOutput r = RunZorv(home_, {"logout"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Successfully logged out user 'alice@example.com' from CLI server " +
                       sandbox_.URL() + ".\n");
  EXPECT_EQ(r.err.find(login.sessionID), std::string::npos);

  bool sent = false;
  for (const JournalEntry& entry : Journal(sandbox_)) {
    if (entry.path != "/logout/" + VersionSegment()) continue;
    sent = true;
    EXPECT_EQ(entry.method, "POST");
    EXPECT_EQ(entry.sessionHeader, login.sessionID);
    EXPECT_EQ(entry.status, 200);
  }
  EXPECT_TRUE(sent);

  const std::string config = ReadFile(home_.ConfigFile());
  EXPECT_NE(config.find(R"("ServerURL": ")" + sandbox_.URL() + "\""), std::string::npos) << config;
  EXPECT_NE(config.find(R"("TrustedURLs": [)"), std::string::npos) << config;
  EXPECT_NE(config.find(R"("UserName": "")"), std::string::npos) << config;
  EXPECT_NE(config.find(R"("Mail": "")"), std::string::npos) << config;
  EXPECT_NE(config.find(R"("TargetHierarchy": [])"), std::string::npos) << config;
  EXPECT_NE(config.find(R"("login.securestore": "false")"), std::string::npos) << config;
  EXPECT_FALSE(FileExists(SessionFile(home_)));

  // The session is gone at the server as well.
  const HttpResponse probe = HttpRequest("POST", sandbox_.URL() + "/logout/" + VersionSegment(), "",
                                         {{"X-TAZU-SessionId", login.sessionID}});
  EXPECT_EQ(probe.status, 401);
}

TEST_F(LogoutE2E, TheSecondLogoutIsImplicitAndDoesNotAskTheServer) {
  PrepareLogin(home_, sandbox_, "bob", "Sandbox-Bob-1", "ostrel-demo", "Ostrel Demo");
  ASSERT_EQ(RunZorv(home_, {"logout"}).exitCode, 0);
  const int before = logoutRequests(sandbox_);
  const RunOutput r = RunZorv(home_, {"logout"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "There was no active login - you are logged out.\n");
  EXPECT_EQ(logoutRequests(sandbox_), before);
}

TEST_F(LogoutE2E, ASessionTheServerNoLongerKnowsIsLoggedOutLocally) {
  const Login login =
      PrepareLogin(home_, sandbox_, "alice", "Sandbox-Alice-1", "ostrel-demo", "Ostrel Demo");
  ASSERT_EQ(HttpRequest("DELETE", sandbox_.URL() + "/__sandbox/sessions").status, 204);
  const RunOutput r = RunZorv(home_, {"logout"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "There was no active login - you are logged out.\n");
  EXPECT_FALSE(FileExists(SessionFile(home_)));
  EXPECT_EQ(ReadFile(home_.ConfigFile()).find("alice@example.com"), std::string::npos);
}

TEST_F(LogoutE2E, AFailingServerLeavesTheLoginInPlace) {
  PrepareLogin(home_, sandbox_, "alice", "Sandbox-Alice-1", "ostrel-demo", "Ostrel Demo");
  const std::string before = ReadFile(home_.ConfigFile());
  const std::string rule =
      R"({"method": "POST", "path": "/logout/*", "status": 504, "serverMessage": "Try later"})";
  ASSERT_EQ(HttpRequest("POST", sandbox_.URL() + "/__sandbox/faults", rule,
                        {{"Content-Type", "application/json"}})
                .status,
            201);
  const RunOutput r = RunZorv(home_, {"logout"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Logout timed out. Please try again later."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Try later"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(home_.ConfigFile()), before);
  EXPECT_TRUE(FileExists(SessionFile(home_)));
}

}  // namespace
}  // namespace zorv::e2e::clientcommands
