// What every endpoint does with the answers all of them can get: a failed
// transport, a too-old client, "too many requests" within and over the retry
// limit, a refused session and success. Some endpoints retry and check for a
// too-old client, others deliberately do not; this table holds them to it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "protocol/scripted_transport.h"

namespace zorv::protocol {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

const std::string kServer = "https://cli.example.com";
const std::string kLoginID = "01234567-89ab-cdef-0123-456789abcdef";

// One endpoint's result reduced to what the policies decide.
struct Outcome {
  usererr::MaybeError error;
  std::string serverMessage;
};

std::string describe(const Outcome& o, size_t sent, const std::vector<int>& sleeps) {
  std::string text;
  if (o.error) {
    text = std::to_string(usererr::ToInt(o.error->ExitCode())) + " " + o.error->Message();
    if (o.error->WithCorrelationID()) text += " +id";
  } else {
    text = "ok";
  }
  if (!o.serverMessage.empty()) text += " [" + o.serverMessage + "]";
  text += " sent=" + std::to_string(sent);
  for (int s : sleeps) text += " slept=" + std::to_string(s);
  return text;
}

template <typename R>
Outcome withServerMessage(const R& r) {
  return {r.Error, r.ServerMessage.value};
}

ServerContext context(const Connection& c) { return {kServer, "session-1", "sub-1", "", c}; }

struct Endpoint {
  std::string name;
  std::function<Outcome(const Connection&)> call;
  // The body of a successful answer that the endpoint accepts.
  std::string okBody;
  // Expected outcomes: transport error, 412 update required, 429 within the
  // limit (then 200), 429 over the limit, 401, 200.
  std::vector<std::string> expected;
};

std::vector<Endpoint> endpoints() {
  const std::string sending = "1 Error while sending command to server sent=1";
  // The server's message is the error's text, not passed on a second time.
  const std::string update = "1 Too old.\nUpdate. sent=1";
  const std::string retried = "ok sent=2 slept=5";
  const std::string busy = "3 The CLI server is currently busy. Please try again later. sent=1";
  const std::string refused = "1 Authorization failed [Note.] sent=1";
  const std::string ok = "ok sent=1";
  const std::vector<std::string> command = {sending, update, retried, busy, refused, ok};
  const std::string unexpected = "1 Unexpected error during login. Please try again. +id";
  const std::vector<std::string> loginCheck = {"1 Could not log in to CLI server. sent=1",
                                               unexpected + " [Too old.<br>Update.] sent=1",
                                               unexpected + " sent=1",
                                               unexpected + " sent=1",
                                               unexpected + " [Note.] sent=1",
                                               ok};
  return {
      {"PostCommand",
       [](const Connection& c) {
         return withServerMessage(PostCommand(context(c), "sub-1", {"list", "accounts/sa", {}}));
       },
       "[]", command},
      {"PostTargetRequest",
       [](const Connection& c) { return withServerMessage(PostTargetRequest(context(c), {})); },
       "[]", command},
      {"PostInteractiveTargetRequest",
       [](const Connection& c) {
         return withServerMessage(PostInteractiveTargetRequest(context(c), "sub-1", {}));
       },
       "[]", command},
      {"PostCompleteNodeHierarchyRequest",
       [](const Connection& c) {
         return withServerMessage(PostCompleteNodeHierarchyRequest(context(c), "sub-1", {}));
       },
       "[]", command},
      {"PostGlobalAccountsOfUserRequest",
       [](const Connection& c) {
         return withServerMessage(PostGlobalAccountsOfUserRequest(context(c)));
       },
       "[]", command},
      {"PostGetGlobalAccountForNodes",
       [](const Connection& c) {
         return withServerMessage(PostGetGlobalAccountForNodes(context(c), {{"directory", "d-1"}}));
       },
       "{}", command},
      {"ExecuteLoginCheck",
       [](const Connection& c) { return withServerMessage(ExecuteLoginCheck(c, kServer, "")); },
       R"({"LoginID":")" + kLoginID + R"("})", loginCheck},
      {"ExecuteBrowserLoginCheck",
       [](const Connection& c) {
         return withServerMessage(ExecuteBrowserLoginCheck(c, kServer, ""));
       },
       R"({"LoginID":")" + kLoginID + R"("})", loginCheck},
      {"ExecuteLogin",
       [](const Connection& c) {
         return withServerMessage(ExecuteLogin(c, kServer, {"", "user", "secret", ""}));
       },
       R"({"Mail":"m","Issuer":"i"})",
       {"1 Could not log in to CLI server. sent=1", update, retried, busy,
        "2 Login failed. Check your credentials. [Note.] sent=1", ok}},
      {"ExecuteBrowserLogin",
       [](const Connection& c) {
         return withServerMessage(ExecuteBrowserLogin(c, kServer, kLoginID, {""}));
       },
       R"({"Mail":"m","Issuer":"i"})",
       {"1 Could not log in to CLI server. sent=1", update, retried, busy,
        std::string("2 Login failed. Please run 'zorv login --sso' again, and continue login ") +
            "in your web browser. [Note.] sent=1",
        ok}},
      {"ExecuteLogout",
       [](const Connection& c) {
         return withServerMessage(ExecuteLogout(c, "session-1", kServer));
       },
       "",
       {"1 Could not log out from CLI server. sent=1", update,
        "1 Unexpected error during logout +id sent=1",
        "1 Unexpected error during logout +id sent=1", "ok [Note.] sent=1", ok}},
      {"FetchCommandMetadata",
       [](const Connection& c) {
         const auto r = FetchCommandMetadata(c, kServer, "");
         return Outcome{r.Error, ""};
       },
       "{}",
       {"1 Error loading commands from server +id sent=1", "1 Too old.\nUpdate. sent=1",
        "1 Unexpected response code 429 +id sent=1", "1 Unexpected response code 429 +id sent=1",
        "1 Unexpected response code 401 +id sent=1", ok}},
      {"CheckCertificate",
       [](const Connection& c) {
         const auto r = CheckCertificate(c, kServer);
         return Outcome{r.Error, ""};
       },
       "",
       {"1 Error connecting to server: boom sent=1",
        "1 Unexpected response received from server. Please check your login URL. sent=1",
        "1 Unexpected response received from server. Please check your login URL. sent=1",
        "1 Unexpected response received from server. Please check your login URL. sent=1",
        "1 Unexpected response received from server. Please check your login URL. sent=1", ok}},
  };
}

TEST(EndpointPolicyTest, EveryEndpointKeepsItsPolicy) {
  const Fields success = {{"X-TAZU-Backend-Status", "200"}, {"X-TAZU-SessionId", "s-2"}};
  const std::vector<
      std::pair<std::string, std::function<void(ScriptedTransport&, const std::string&)>>>
      scenarios = {
          {"transport error", [](ScriptedTransport& t, const std::string&) { t.Fail("boom"); }},
          {"412 update required",
           [](ScriptedTransport& t, const std::string&) {
             t.Answer(412, {{"X-TAZU-Client-Update", "Required"},
                            {"X-TAZU-Server-Message", "Too old.<br>Update."}});
           }},
          {"429 within the limit",
           [&](ScriptedTransport& t, const std::string& body) {
             t.Answer(429, {{"Retry-After", "5"}}).Answer(200, success, body);
           }},
          {"429 over the limit",
           [](ScriptedTransport& t, const std::string&) {
             t.Answer(429, {{"Retry-After", "40"}});
           }},
          {"401",
           [](ScriptedTransport& t, const std::string&) {
             t.Answer(401, {{"X-TAZU-Server-Message", "Note."}});
           }},
          {"200",
           [&](ScriptedTransport& t, const std::string& body) { t.Answer(200, success, body); }},
      };
  for (const auto& endpoint : endpoints()) {
    ASSERT_EQ(endpoint.expected.size(), scenarios.size()) << endpoint.name;
    for (size_t i = 0; i < scenarios.size(); ++i) {
      ScriptedTransport transport;
      FakeClock clock;
      const Connection connection{transport, clock};
      scenarios[i].second(transport, endpoint.okBody);
      const Outcome outcome = endpoint.call(connection);
      EXPECT_EQ(describe(outcome, transport.Sent().size(), clock.Sleeps()), endpoint.expected[i])
          << endpoint.name << ", " << scenarios[i].first;
    }
  }
}

}  // namespace
}  // namespace zorv::protocol
