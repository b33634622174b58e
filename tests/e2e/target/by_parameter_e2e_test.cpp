#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "target_e2e.h"

namespace zorv::e2e::target {
namespace {

using ByParameterE2E = TargetE2E;

const std::vector<std::string> kDeepLabsOnly{"globalaccount:ostrel-deep-labs"};

TEST_F(ByParameterE2E, StoresThePathFromTheGlobalAccountDownToTheNamedNode) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
    std::vector<std::string> stored;
    std::string tip;
  };
  const std::vector<Case> cases = {
      {{"-sa", kThreeBeta},
       std::string("Targeting subaccount '") + kThreeBeta + "'.",
       {"globalaccount:ostrel-deep-labs", std::string("directory:") + kLevelOne,
        std::string("directory:") + kLevelTwo, std::string("directory:") + kLevelThree,
        std::string("subaccount:") + kThreeBeta},
       "To execute a command in the parent directory or global account, use the '-ga' or "
       "'-dir' parameter without value."},
      {{"--directory", kLevelTwo},
       std::string("Targeting directory '") + kLevelTwo + "'.",
       {"globalaccount:ostrel-deep-labs", std::string("directory:") + kLevelOne,
        std::string("directory:") + kLevelTwo},
       "Commands that only work on global account level are executed in the parent global "
       "account."},
      {{"-ga", "acme-alpha"},
       "Targeting global account 'acme-alpha'.",
       {"globalaccount:acme-alpha"},
       "To override the target for a specific command, specify the subaccount or directory as "
       "parameter."},
      // Without a value the global account of the login is targeted.
      {{"-ga"}, "Targeting global account 'ostrel-deep-labs'.", kDeepLabsOnly, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"target"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunOutput r = zorv(args);
    EXPECT_EQ(r.exitCode, 0) << c.args[0] << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine);
    EXPECT_NE(r.out.find("\n\nCurrent target:\n Deep Labs (global account, subdomain: "
                         "ostrel-deep-labs)\n") == std::string::npos,
              c.stored.size() > 1 || c.stored == kDeepLabsOnly)
        << r.out;
    EXPECT_NE(r.out.find(c.tip), std::string::npos) << r.out;
    EXPECT_EQ(storedTarget(), c.stored) << c.args[0];
    ASSERT_EQ(zorv({"target", "-ga", kDeepLabs}).exitCode, 0);
  }
  const RunOutput r = zorv({"target", "-sa", kThreeBeta});
  EXPECT_NE(
      r.out.find("              └─ Three Beta (subaccount, ID: " + std::string(kThreeBeta) + ")\n"),
      std::string::npos)
      << r.out;
}

TEST_F(ByParameterE2E, UnknownOrHiddenNodesAreReportedByTypeAndTheTargetStays) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"-sa", "no-such-subaccount"},
       "Subaccount 'no-such-subaccount' does not exist or you may not have sufficient "
       "permissions to use it. Make sure to provide the ID of an existing subaccount.\n\nTips:\n"
       "    To find your subaccount ID, use 'zorv list accounts/subaccount'.\n"},
      {{"-dir", "no-such-directory"},
       "Directory 'no-such-directory' does not exist or you may not have sufficient permissions "
       "to use it. Make sure to provide the ID of an existing directory.\n\nTips:\n"
       "    To find your directory ID, use 'zorv get accounts/global-account "
       "--show-hierarchy'.\n"},
      // A subaccount of a global account the user may not see.
      {{"-sa", "da870825-c22b-472a-82da-0ad58504f8e2"}, "Subaccount 'da870825"},
      {{"-ga", "northwind-trading"},
       "Global account with subdomain 'northwind-trading' does not exist or you may not have "
       "sufficient permissions to use it.\n"},
      // Subdomains are matched exactly.
      {{"-ga", "OSTREL-DEEP-LABS"}, "Global account with subdomain 'OSTREL-DEEP-LABS' does not"},
  };
  const std::string before = ReadFile(home_.ConfigFile());
  for (const Case& c : cases) {
    std::vector<std::string> args{"target"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunOutput r = zorv(args);
    EXPECT_EQ(r.exitCode, 1) << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
    EXPECT_EQ(r.err.find(c.error), 0u) << r.err;
    EXPECT_EQ(storedTarget(), kDeepLabsOnly);
  }
}

TEST_F(ByParameterE2E, ServerFailuresAndBadAnswersLeaveTheTargetAlone) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += R"({"guid":"g","children":[)";
  deep += "{}";
  for (int i = 0; i < 10000; ++i) deep += "]}";
  json::Value deepRule = json::Value::MakeObject();
  deepRule["path"] = json::Value("/client/*/target");
  deepRule["body"] = json::Value(deep);
  struct Case {
    std::string rule;
    std::string error;
    std::string serverMessage;
  };
  const std::vector<Case> cases = {
      {R"({"path": "/client/*/target", "backendStatus": "500",
           "headers": {"X-TAZU-Backend-Message": "The account service is down."},
           "serverMessage": "Maintenance tonight."})",
       "The account service is down. (Correlation ID: ", "Maintenance tonight."},
      {R"({"path": "/client/*/target", "backendStatus": "403"})", "Subaccount '", ""},
      {R"({"path": "/client/*/target", "body": "{\"children\": 5}"})",
       "Invalid data received from backend\n", ""},
      {R"({"path": "/client/*/target", "body": "not json at all"})",
       "Invalid data received from backend\n", ""},
      {json::Write(deepRule, {}), "Invalid data received from backend\n", ""},
  };
  for (const Case& c : cases) {
    fault(c.rule);
    const RunOutput r = zorv({"target", "-sa", kThreeBeta});
    EXPECT_EQ(r.exitCode, 1) << c.rule.substr(0, 80);
    EXPECT_EQ(r.err.find(c.error), 0u) << r.err;
    if (!c.serverMessage.empty()) {
      EXPECT_NE(r.err.find(c.serverMessage), std::string::npos) << r.err;
    }
    EXPECT_EQ(storedTarget(), kDeepLabsOnly);
  }
}

TEST_F(ByParameterE2E, CommandsAfterwardsRunInTheNewTarget) {
  ASSERT_EQ(zorv({"target", "-sa", kOneService}).exitCode, 0);
  HttpRequest("DELETE", sandbox_.URL() + "/__sandbox/journal");
  const RunOutput r = zorv({"get", "accounts/subaccount"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("one-service-dl"), std::string::npos) << r.out;
  bool sent = false;
  for (const json::Value& entry : journal()) {
    if (!Member(entry, "path").AsString().starts_with("/command/")) continue;
    sent = true;
    EXPECT_EQ(Member(Member(entry, "headers"), "x-tazu-subdomain").AsString(), kDeepLabs);
    auto body = json::Parse(Member(entry, "body").AsString());
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(Member(Member(*body, "paramValues"), "subaccount").AsString(), kOneService);
  }
  EXPECT_TRUE(sent);

  ASSERT_EQ(zorv({"target", "-dir", kLevelTwo}).exitCode, 0);
  HttpRequest("DELETE", sandbox_.URL() + "/__sandbox/journal");
  EXPECT_EQ(zorv({"get", "accounts/directory"}).exitCode, 0);
  for (const json::Value& entry : journal()) {
    if (!Member(entry, "path").AsString().starts_with("/command/")) continue;
    auto body = json::Parse(Member(entry, "body").AsString());
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(Member(Member(*body, "paramValues"), "directory").AsString(), kLevelTwo)
        << Member(entry, "body").AsString();
  }
}

TEST(TargetNotLoggedInE2E, IsRefusedWithTheLoginHint) {
  Sandbox sandbox;
  TempHome home;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"target"}, {"target", "-sa", kThreeBeta}}) {
    const RunOutput r = RunZorv(home, args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("You are currently not logged in."), 0u) << r.err;
  }
}

}  // namespace
}  // namespace zorv::e2e::target
