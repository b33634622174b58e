// The sandbox used in-process: start and stop, the journal, custom seeds and
// the pieces that the curl script does not reach.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "http_util.h"
#include "journal.h"
#include "seed.h"
#include "server.h"
#include "service.h"

namespace zorv::sandbox {
namespace {

struct Response {
  long status = 0;  // 0: no answer
  std::string body;
  std::string headers;  // as received
  std::string Header(const std::string& lowerName) const {
    const std::string text = Lower(headers);
    const size_t at = text.find("\n" + lowerName + ": ");
    if (at == std::string::npos) return "";
    const size_t start = at + lowerName.size() + 3;
    return headers.substr(start, headers.find('\r', start) - start);
  }
};

size_t append(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

Response request(const Server& server, const std::string& method, const std::string& path,
                 const std::string& body = "", const std::vector<std::string>& header = {}) {
  Response r;
  CURL* c = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const auto& h : header) headers = curl_slist_append(headers, h.c_str());
  const std::string url = server.Url() + path;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (method == "POST") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, append);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.headers);
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  if (!server.CaFile().empty()) curl_easy_setopt(c, CURLOPT_CAINFO, server.CaFile().c_str());
  if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return r;
}

std::unique_ptr<Server> start(Options options = {}) {
  auto started = Server::Start(std::move(options));
  EXPECT_TRUE(started.ok()) << started.error();
  return started.ok() ? std::move(started).value() : nullptr;
}

json::Value parse(const std::string& text) {
  auto v = json::Parse(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? v.value() : json::Value();
}

TEST(Sandbox, ServesTlsOnAFreePortAndCleansUpOnStop) {
  Options options;
  options.tls = true;
  auto server = start(options);
  ASSERT_TRUE(server);
  EXPECT_NE(server->Port(), 0);
  EXPECT_EQ(server->Url(), "https://127.0.0.1:" + std::to_string(server->Port()));
  ASSERT_TRUE(std::filesystem::exists(server->CaFile()));
  EXPECT_EQ(request(*server, "HEAD", "/").status, 200);

  Options samePort;
  samePort.port = server->Port();
  auto second = Server::Start(samePort);
  EXPECT_FALSE(second.ok());
  EXPECT_NE(second.error().find("cannot listen"), std::string::npos) << second.error();

  const std::string ca = server->CaFile();
  server->Stop();
  EXPECT_FALSE(std::filesystem::exists(ca));  // the temporary state folder went with it
  EXPECT_EQ(request(*server, "HEAD", "/").status, 0);
}

TEST(Sandbox, StopAnswersAClientWaitingForABrowserSignIn) {
  auto server = start();
  ASSERT_TRUE(server);
  const std::string id =
      parse(request(*server, "GET", "/login/v-1/browser").body).Find("LoginID")->AsString();
  Response waiting;
  std::thread client([&] {
    waiting = request(*server, "POST", "/login/v-1/browser/" + id, R"({"customIdp":""})");
  });
  for (int i = 0; i < 500; ++i) {
    const std::string logins = request(*server, "GET", "/__sandbox/browser-logins").body;
    if (logins.find("\"clientWaiting\":true") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  server->Stop();
  client.join();
  EXPECT_EQ(waiting.status, 503);
}

TEST(Sandbox, JournalReportsBodiesThatAreNoTextInBase64) {
  auto server = start();
  ASSERT_TRUE(server);
  const std::string bytes("\xff\x00\x01 zorv", 8);
  request(*server, "POST", "/logout/v1.0.0", bytes, {"X-TAZU-SessionId: nobody"});
  const json::Value journal = parse(request(*server, "GET", "/__sandbox/journal").body);
  const json::Value& entry = journal.Find("requests")->Items().at(0);
  EXPECT_EQ(entry.Find("body"), nullptr);
  std::string decoded;
  ASSERT_TRUE(DecodeBase64(entry.Find("bodyBase64")->AsString(), decoded));
  EXPECT_EQ(decoded, bytes);
  EXPECT_EQ(entry.Find("headers")->Find("x-tazu-sessionid")->AsString(), "nobody");
  EXPECT_EQ(entry.Find("status")->AsNumber(), 401);
}

// A seed file of its own with a catalogue file beside it: commands without a
// handler answer with what they received.
TEST(Sandbox, CustomSeedCommandsWithoutHandlerEchoTheirParameters) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zorv-sandbox-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto seedFile = (dir / "seed.json").string();
  std::ofstream(seedFile) << R"({
    "users": [{"userName": "u", "password": "p", "globalAccounts": ["ga"]}],
    "globalAccounts": [{"subdomain": "ga", "displayName": "GA"}],
    "catalogue": "demo-catalogue.json"
  })";
  std::ofstream((dir / "demo-catalogue.json").string())
      << R"({"groups": {"demo": {"objectTypes": {"thing": {"actions": {"run": {}}}}}}})";
  Options options;
  options.seedFile = seedFile;
  auto server = start(options);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(server);
  const Response login = request(*server, "POST", "/login/v2.0.0",
                                 R"({"customIdp":"","userName":"u","password":"p","jwt":""})");
  ASSERT_EQ(login.status, 200);
  const Response answer =
      request(*server, "POST", "/command/v2.0.0/demo/thing?run", R"({"paramValues":{"x":"1"}})",
              {"X-TAZU-SessionId: " + login.Header("x-tazu-sessionid"), "X-TAZU-Subdomain: ga"});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.Header("x-tazu-backend-status"), "200");
  EXPECT_EQ(parse(answer.body),
            parse(R"({"qualifiedType":"demo/thing","action":"run","paramValues":{"x":"1"}})"));
}

TEST(Seed, ProblemsAreReportedWithTheirPlace) {
  const struct {
    const char* seed;
    const char* error;
  } cases[] = {
      {"[]", "the seed is not a JSON object"},
      {R"({"users": [{"userName": "u", "password": "p", "globalAccounts": ["nope"]}]})",
       "user 1 names the unknown global account nope"},
      {R"({"globalAccounts": [{"subdomain": "a"}]})", "global account 1 needs \"displayName\""},
      {R"({"globalAccounts": [{"subdomain": "a", "displayName": "A", "subaccounts": [
           {"subdomain": "s", "displayName": "S"}]}]})",
       "global account 1, subaccount 1 needs \"region\""},
      {R"({"globalAccounts": [{"guid": "g", "subdomain": "a", "displayName": "A"},
                              {"guid": "g", "subdomain": "b", "displayName": "B"}]})",
       "global account 2 repeats the GUID g"},
      {R"({"jwts": [{"token": "t", "userName": "ghost"}]})", "a JWT names the unknown user ghost"},
      {R"({"catalogue": {"nothing": 1}})", "the catalogue has no \"groups\""},
  };
  for (const auto& c : cases) {
    auto seed = ParseSeed(c.seed, "");
    ASSERT_FALSE(seed.ok()) << c.seed;
    EXPECT_EQ(seed.error(), c.error) << c.seed;
  }
}

TEST(Seed, TheShippedSeedLoads) {
  auto seed = LoadSeed("");
  ASSERT_TRUE(seed.ok()) << seed.error();
  EXPECT_EQ(seed.value().users.size(), 5u);
  EXPECT_GT(seed.value().nodes.size(), 10u);
}

TEST(Route, TheSecondSegmentMustBeAVersion) {
  const struct {
    const char* path;
    bool route;
  } cases[] = {
      {"/login/v1.0.0", true},
      {"/login/v-1/browser", true},
      {"/command/v2.116.3/a/b", true},
      {"/client/v1.0.0-rc.1+build/target", true},
      {"/login/v-2", false},
      {"/login/vDEV", false},
      {"/login/v", false},
      {"/login/1.0.0", false},
      {"/login/v1.", false},
      {"/login/v1..0", false},
      {"/login", false},
      {"/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRoute(c.path).has_value(), c.route) << c.path;
  const auto r = ParseRoute("/login/v1.0.0/browser/ID/idp/corp");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->area, "login");
  EXPECT_EQ(r->version, "v1.0.0");
  EXPECT_EQ(r->rest, (std::vector<std::string>{"browser", "ID", "idp", "corp"}));
}

TEST(GlobMatch, StarMatchesAnyRun) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"*", "", true},
      {"/command/*", "/command/v1.0.0/accounts/subaccount?list", true},
      {"/command/*?list", "/command/v1.0.0/accounts/subaccount?list", true},
      {"/command/*?list", "/command/v1.0.0/accounts/subaccount?get", false},
      {"/client/*/target", "/client/v1.0.0/targetFull", false},
      {"*Full", "/client/v1.0.0/targetFull", true},
      {"/login/v?.0.0", "/login/v1.0.0", false},  // "?" is no wildcard
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYc!", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  }
}

}  // namespace
}  // namespace zorv::sandbox
