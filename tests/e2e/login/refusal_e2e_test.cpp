#include <gtest/gtest.h>

#include <filesystem>

#include "login_e2e.h"

namespace zorv::e2e::login {
namespace {

using RefusalE2E = LoginE2E;

TEST_F(RefusalE2E, ServerAnswersThatEndTheLogin) {
  struct Case {
    std::string rule;
    bool subdomain;
    int exitCode;
    std::vector<std::string> shown;  // on the error stream
  } cases[] = {
      {R"({"method":"POST","path":"/login/*","status":401})",
       true,
       2,
       {"Login failed. Check your credentials."}},
      {R"({"method":"POST","path":"/login/*","status":429})",
       true,
       3,
       {"The CLI server is currently busy. Please try again later."}},
      {R"({"method":"POST","path":"/login/*","status":504})",
       true,
       1,
       {"Login timed out. Please try again later."}},
      {R"({"method":"POST","path":"/login/*","status":200,"body":"<html>busy</html>"})",
       true,
       1,
       {"Could not parse login response"}},
      {R"({"method":"GET","path":"/login/*","status":503,"serverMessage":"Planned maintenance"})",
       true,
       1,
       {"Unexpected error during login. Please try again.", "Planned maintenance"}},
      {R"({"method":"HEAD","path":"*","status":404})",
       true,
       1,
       {"Unexpected response received from server. Please check your login URL."}},
      {R"({"method":"GET","path":"/commandMetadata/*","status":500})",
       true,
       1,
       {"\n\nCould not log in to CLI server."}},
      {R"({"method":"POST","path":"/client/*","status":500,"serverMessage":"Try later"})",
       false,
       1,
       {"The list of global accounts could not be retrieved", "Try later",
        "You can try to log in providing a value for parameter '--subdomain'."}},
      {R"({"method":"POST","path":"/client/*","status":200,"backendStatus":"200",)"
       R"("body":"garbage"})",
       false,
       1,
       {"The list of global accounts could not be read",
        "You can try to log in providing a value for parameter '--subdomain'."}},
  };
  for (const Case& c : cases) {
    fault(c.rule);
    const RunOutput r =
        zorv(c.subdomain ? aliceLogin({"--subdomain", kDemoSubdomain}) : aliceLogin(), "");
    EXPECT_EQ(r.exitCode, c.exitCode) << c.rule << "\n" << r.err;
    for (const std::string& part : c.shown) {
      EXPECT_NE(r.err.find(part), std::string::npos) << c.rule << "\n" << r.err;
    }
    expectLoggedOut(c.rule);
    ASSERT_EQ(HttpRequest("DELETE", sandbox_.URL() + "/__sandbox/faults", "", {}, sandbox_.CAFile())
                      .status /
                  100,
              2);
  }
}

TEST_F(RefusalE2E, WithoutTheAccountListTheGivenSubdomainIsTakenUnchecked) {
  fault(R"({"method":"POST","path":"/client/*","status":500})");
  const RunOutput r = zorv(aliceLogin({"--subdomain", "unchecked-sub"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json::Value target = Member(config(), "TargetHierarchy").Items().at(0);
  EXPECT_EQ(Member(target, "Subdomain"), json::Value("unchecked-sub"));
  EXPECT_EQ(Member(target, "ID"), json::Value(""));
  EXPECT_NE(sessionFile(), "");
}

TEST_F(RefusalE2E, ConfigurationThatCannotBeSavedLeavesNoLoginBehind) {
  struct Case {
    std::string label;
    std::vector<std::string> args;
    std::string question;
    std::string answer;
    int loginRequests;
  };
  const Case cases[] = {
      {"before the login request",
       {"login", "--url", sandbox_.URL(), "--user", kAlice, "--subdomain", kDemoSubdomain},
       "Password> ",
       std::string(kAlicePassword) + "\r",
       0},
      {"after the global account choice", aliceLogin(), "Choose option> ", "1\r", 1},
  };
  for (const Case& c : cases) {
    const int before = requests("POST", "/login/");
    auto session = pty(c.args);
    ASSERT_TRUE(session->Expect(c.question)) << session->Output();
    // The configuration file turns into a folder while the question waits.
    std::filesystem::remove(home_.ConfigFile());
    std::filesystem::create_directory(home_.ConfigFile());
    session->Send(c.answer);
    EXPECT_EQ(session->Wait(), 1) << c.label << "\n" << session->Output();
    EXPECT_NE(session->Output().find("Could not write configuration."), std::string::npos)
        << session->Output();
    EXPECT_EQ(session->Output().find("We stored your configuration file"), std::string::npos);
    EXPECT_EQ(sessionFile(), "") << c.label;
    EXPECT_EQ(requests("POST", "/login/") - before, c.loginRequests) << c.label;
    std::filesystem::remove_all(home_.ConfigFile());
  }
}

}  // namespace
}  // namespace zorv::e2e::login
