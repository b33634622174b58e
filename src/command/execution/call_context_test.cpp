#include "command/execution/call_context.h"

#include <gtest/gtest.h>

#include "command/execution/execution.h"
#include "command/execution/fixture_for_test.h"
#include "support/testing/trace_capture.h"

namespace zorv::command {
namespace {

using testing::Param;

// Global account "other-ga": directory d-auth (manages authorizations) holds
// directory d-2 with subaccount sa-2; directory d-3 holds sa-3; sa-top sits
// in the global account itself.
constexpr char kHierarchy[] = R"({
  "guid": "ga2", "subdomain": "other-ga", "displayName": "Other",
  "children": [
    {"guid": "d-auth", "directoryFeatures": ["DEFAULT", "AUTHORIZATIONS"],
     "children": [{"guid": "d-2", "directoryFeatures": [], "subaccounts": [{"guid": "sa-2"}]}]},
    {"guid": "d-3", "subaccounts": [{"guid": "sa-3"}]}
  ],
  "subaccounts": [{"guid": "sa-top"}]
})";

Definition callDefinition() {
  Definition d;
  d.Parameters["subaccount"] = Param({"--subaccount", "-sa"}, 0);
  d.Parameters["subaccount"].ContextValue = "{subaccount}";
  d.Parameters["source"] = Param({"--source"}, 1);
  d.Parameters["source"].ContextValue = "{subaccount}";
  d.Parameters["directory"] = Param({"--directory", "-dir"}, 2);
  d.Parameters["directory"].ContextValue = "{directory}";
  d.Parameters["parent"] = Param({"--parent"}, 3);
  d.Parameters["parent"].ContextValue = "{directory}";
  d.Parameters["globalAccount"] = Param({"--global-account", "-ga"}, 4);
  d.Parameters["globalAccount"].ContextValue = "{globalAccount}";
  d.Parameters["authorizing"] = Param({"--authorizing"}, 5);
  d.Parameters["authorizing"].ContextValue = "{authorizingDirectory}";
  return d;
}

class CallContextTest : public ::testing::Test {
 protected:
  CallContextTest() : configuration_(testing::TargetConfiguration()) {}

  struct Outcome {
    std::string subdomain;
    std::map<std::string, std::string> sent;
  };
  Outcome run(std::vector<std::string> words) {
    Execution execution("do", "group/object", false, callDefinition());
    lexer::Lexer lexer(std::move(words));
    ExecutionServices services;
    services.configuration = configuration_.get();
    services.globalAccountForNodes = [this](const std::vector<configuration::NodeIdentifier>& n) {
      requests_.push_back(n);
      return answer_;
    };
    usererr::Result<ParameterValueAccessor> values = execution.ReadParameterValues(lexer, services);
    EXPECT_TRUE(values.ok()) << values.error().Message();
    return {execution.Subdomain(),
            values.ok() ? values->ToMap() : std::map<std::string, std::string>{}};
  }

  std::unique_ptr<configuration::mutableConfiguration> configuration_;
  GlobalAccountForNodesAnswer answer_{200, kHierarchy, std::nullopt};
  std::vector<std::vector<configuration::NodeIdentifier>> requests_;
};

TEST_F(CallContextTest, SubaccountOfAnotherGlobalAccount) {
  testsupport::TraceCapture trace;
  const Outcome outcome = run({"-sa", "sa-2"});
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0], (std::vector<configuration::NodeIdentifier>{{"subaccount", "sa-2"}}));
  EXPECT_EQ(outcome.subdomain, "other-ga");
  EXPECT_EQ(outcome.sent, (std::map<std::string, std::string>{{"authorizing", "d-auth"},
                                                              {"directory", "d-2"},
                                                              {"globalAccount", "other-ga"},
                                                              {"parent", "d-2"},
                                                              {"source", "sa-1"},
                                                              {"subaccount", "sa-2"}}));
  EXPECT_TRUE(
      trace.Contains("Filling context from implicit hierarchy for global account 'other-ga'."));
}

TEST_F(CallContextTest, NodesAreAskedForDirectoriesFirstInReadingOrder) {
  run({"--source", "sa-3", "--parent", "d-3", "-sa", "sa-2", "-dir", "d-2"});
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0], (std::vector<configuration::NodeIdentifier>{{"directory", "d-3"},
                                                                      {"directory", "d-2"},
                                                                      {"subaccount", "sa-3"},
                                                                      {"subaccount", "sa-2"}}));
}

TEST_F(CallContextTest, ConflictingDirectoriesStayEmpty) {
  // sa-2 and sa-3 lie in different directories: no directory, and not the
  // target's either; only sa-2 has an authorizing directory.
  const Outcome outcome = run({"-sa", "sa-2", "--source", "sa-3"});
  EXPECT_FALSE(outcome.sent.contains("directory"));
  EXPECT_FALSE(outcome.sent.contains("authorizing"));
  EXPECT_EQ(outcome.subdomain, "other-ga");

  // A subaccount directly in the global account has no directory: that
  // empty directory clears the d-2 found before.
  const Outcome top = run({"--source", "sa-2", "-sa", "sa-top"});
  EXPECT_FALSE(top.sent.contains("directory"));
  EXPECT_FALSE(top.sent.contains("authorizing"));
}

TEST_F(CallContextTest, TypedDirectoryGivesItsAuthorizingDirectory) {
  const Outcome outcome = run({"-dir", "d-2"});
  EXPECT_EQ(outcome.sent.at("authorizing"), "d-auth");
  EXPECT_EQ(outcome.sent.at("directory"), "d-2");
  EXPECT_EQ(outcome.sent.at("parent"), "dir-1");  // the target's directory
  EXPECT_EQ(outcome.sent.at("subaccount"), "sa-1");
}

TEST_F(CallContextTest, ValuesOfTheTargetNeedNoRequest) {
  const Outcome outcome = run({"-sa", "sa-1", "-dir", "dir-1", "-ga", "ga-sub"});
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(outcome.subdomain, "ga-sub");
  EXPECT_EQ(outcome.sent.at("authorizing"), "dir-auth");
}

TEST_F(CallContextTest, TypedGlobalAccountOfAnotherParentIsTracedAndSentUnchanged) {
  testsupport::TraceCapture trace;
  const Outcome outcome = run({"-ga", "third-ga", "-sa", "sa-2"});
  EXPECT_TRUE(
      trace.Contains("Global account 'third-ga' is not the parent of the given "
                     "subaccount or directory and will be ignored."));
  EXPECT_EQ(outcome.subdomain, "other-ga");
  EXPECT_EQ(outcome.sent.at("globalAccount"), "third-ga");
}

TEST_F(CallContextTest, ServerProblemsAreOnlyTraced) {
  struct Case {
    GlobalAccountForNodesAnswer answer;
    std::vector<std::string> trace;
  };
  const std::string prefix = "Could not resolve global account from provided parameters: ";
  const std::vector<Case> cases = {
      {{404, "", std::nullopt},
       {prefix + "You are trying to execute the command for a resource in a global account that "
                 "you do not have access to or that doesn't exist."}},
      {{409, "", std::nullopt},
       {prefix + "You have provided parameters that pertain to resources in different global "
                 "accounts."}},
      {{502, "", std::nullopt}, {prefix + "Unexpected status code received: 502."}},
      {{0, "", usererr::Error("Could not connect to the server.", usererr::ExitCode::Error)},
       {prefix + "Could not connect to the server."}},
      {{200, "[1, 2]", std::nullopt},
       {"", prefix + "Invalid data received as global account hierarchy from server"}},
      {{200, "{not json", std::nullopt},
       {"", prefix + "Invalid data received as global account hierarchy from server"}},
  };
  for (const Case& c : cases) {
    answer_ = c.answer;
    testsupport::TraceCapture trace;
    const Outcome outcome = run({"-sa", "sa-2"});
    EXPECT_EQ(outcome.subdomain, "ga-sub");  // the target's global account
    EXPECT_EQ(outcome.sent.at("directory"), "dir-1");
    std::vector<std::string> lines;
    for (const std::string& line : trace.Lines()) {
      if (line.find("constraint") == std::string::npos) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), c.trace.size()) << c.answer.Status;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (c.trace[i].empty()) {
        EXPECT_EQ(lines[i].rfind("Could not read response with global account hierarchy: ", 0), 0u)
            << lines[i];
      } else {
        EXPECT_EQ(lines[i], c.trace[i]);
      }
    }
  }
}

TEST(CommandCallContextTest, AddingDirectories) {
  commandCallContext call;
  call.addDirectory("a");
  call.addDirectory("a");
  EXPECT_EQ(call.directory, "a");
  call.addDirectory("b");
  EXPECT_EQ(call.directory, "");
  EXPECT_TRUE(call.conflictingDirectory);
  call.addDirectory("a");
  EXPECT_EQ(call.directory, "");
  call.addAuthorizingDirectory("");
  EXPECT_EQ(call.authorizingDirectory, "");
  EXPECT_FALSE(call.conflictingAuthorizingDirectory);
}

}  // namespace
}  // namespace zorv::command
