#include "protocol/commands.h"

#include <gtest/gtest.h>

#include "protocol/scripted_transport.h"
#include "support/client/client.h"
#include "support/logger/logger.h"

namespace zorv::protocol {
namespace {

class EndpointTest : public ::testing::Test {
 protected:
  std::string base() const { return "https://cli.example.com"; }
  ScriptedTransport transport;
  FakeClock clock;
  const ServerContext kContext{
      "https://cli.example.com", "session-9", "ga-current", "", {transport, clock}};
};

TEST_F(EndpointTest, PostCommandURLBodyAndHeaders) {
  transport.Answer(200, {{"X-TAZU-Backend-Status", "200"}}, "[]");
  const auto r = PostCommand(kContext, "ga-other",
                             {"list", "accounts/subaccount", {{"b", "2"}, {"a", "x\"y"}}});
  ASSERT_FALSE(r.Error);
  EXPECT_EQ(r.Status, 200);
  const Request& sent = transport.Last();
  EXPECT_EQ(sent.URL,
            base() + "/command/" + client::VersionWithPrefix() + "/accounts/subaccount?list");
  EXPECT_EQ(sent.Body, R"({"paramValues":{"a":"x\"y","b":"2"}})");
  EXPECT_EQ(sent.Header.Get("X-TAZU-SessionId"), "session-9");
  EXPECT_EQ(sent.Header.Get("X-TAZU-Subdomain"), "ga-other");
}

TEST(CommandRequestBodyTest, Encoding) {
  struct Case {
    std::map<std::string, std::string> values;
    std::string body;
  } cases[] = {
      {{}, R"({"paramValues":{}})"},
      {{{"zeta", "1"}, {"Alpha", "2"}, {"alpha", "3"}},
       R"({"paramValues":{"Alpha":"2","alpha":"3","zeta":"1"}})"},
      {{{"name", "Grüße \"quoted\" \\ <b>&</b>\n\t"}},
       R"({"paramValues":{"name":"Grüße \"quoted\" \\ \u003cb\u003e\u0026\u003c/b\u003e\n\t"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(createCommandRequestBody(c.values), c.body);
}

TEST(GlobalAccountResolverBodyTest, NodesInGivenOrder) {
  EXPECT_EQ(makeGlobalAccountResolverBody({{"directory", "d-1"}, {"subaccount", "s-1"}}),
            R"({"nodes":[{"entityGuid":"d-1","entityType":"DIRECTORY"},)"
            R"({"entityGuid":"s-1","entityType":"SUBACCOUNT"}]})");
  EXPECT_EQ(makeGlobalAccountResolverBody({{"globalaccount", "g"}}),
            R"({"nodes":[{"entityGuid":"g","entityType":"GLOBAL_ACCOUNT"}]})");
  EXPECT_EQ(makeGlobalAccountResolverBody({}), R"({"nodes":null})");
}

TEST(GlobalAccountResolverBodyDeathTest, UnknownNodeTypeIsAProgrammingError) {
  EXPECT_DEATH(makeGlobalAccountResolverBody({{"tenant", "t"}}), "Invalid value for entityType");
}

TEST_F(EndpointTest, ClientEndpoints) {
  const std::string prefix = base() + "/client/" + client::VersionWithPrefix() + "/";
  struct Case {
    std::function<CommandExecutionResponse()> call;
    std::string name;
    std::string body;
    std::string subdomain;
  } cases[] = {
      {[this] {
         return PostTargetRequest(kContext, {{"subaccount", "s1"}});
       },
       "target", R"({"paramValues":{"subaccount":"s1"}})", "ga-current"},
      {[this] { return PostInteractiveTargetRequest(kContext, "ga-x", {}); }, "targetInteractive",
       R"({"paramValues":{}})", "ga-x"},
      {[this] {
         return PostInteractiveTargetRequest(kContext, "", {{"globalAccount", "dummy"}});
       },
       "targetInteractive", R"({"paramValues":{"globalAccount":"dummy"}})", ""},
      {[this] { return PostCompleteNodeHierarchyRequest(kContext, "ga-y", {}); }, "targetFull",
       R"({"paramValues":{}})", "ga-y"},
      {[this] { return PostGlobalAccountsOfUserRequest(kContext); }, "globalAccountList", "", ""},
      {[this] {
         return PostGetGlobalAccountForNodes(kContext, {{"directory", "d"}});
       },
       "globalAccountHierarchyForNodes",
       R"({"nodes":[{"entityGuid":"d","entityType":"DIRECTORY"}]})", ""},
  };
  for (const auto& c : cases) {
    transport.Answer(200, {{"X-TAZU-Backend-Status", "200"}}, "{}");
    const auto r = c.call();
    ASSERT_FALSE(r.Error) << c.name;
    const Request& sent = transport.Last();
    EXPECT_EQ(sent.Method, "POST") << c.name;
    EXPECT_EQ(sent.URL, prefix + c.name);
    EXPECT_EQ(sent.Body, c.body) << c.name;
    EXPECT_EQ(sent.Header.Get("X-TAZU-SessionId"), "session-9") << c.name;
    ASSERT_TRUE(sent.Header.Find("X-TAZU-Subdomain")) << c.name;
    EXPECT_EQ(sent.Header.Get("X-TAZU-Subdomain"), c.subdomain) << c.name;
    EXPECT_EQ(sent.Header.Get("Content-Type"), "application/json") << c.name;
  }
}

TEST_F(EndpointTest, PasswordParametersAreMaskedInTheTrace) {
  transport.Answer(200);
  std::string trace;
  logger::ConfigureLogging(true);
  logger::SetSinkForTest([&](std::string_view line) { trace += line; });
  PostCommand(
      kContext, "ga",
      {"create",
       "security/user",
       {{"user", "jo"}, {"password", "hunter2"}, {"newPassword", "n3w"}, {"PASSWORD_OLD", "0ld"}}});
  logger::SetSinkForTest(nullptr);
  logger::ConfigureLogging(false);
  EXPECT_NE(trace.find("Executing command create security/user with parameters "
                       "map[PASSWORD_OLD:*** newPassword:*** password:*** user:jo]"),
            std::string::npos)
      << trace;
  for (const char* secret : {"hunter2", "n3w", "0ld", "session-9"}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
  }
  // The body itself carries the real values.
  EXPECT_NE(transport.Last().Body.find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace zorv::protocol
