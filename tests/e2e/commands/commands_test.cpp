#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "harness.h"
#include "support/json/json.h"

namespace zorv::e2e {
namespace {

constexpr char kTrialSubaccount[] = "545097af-f930-4e0c-88b8-e3c87cc8307a";
constexpr char kEngineering[] = "ccba25f3-025f-4c69-a06b-78adad0a57c4";
constexpr char kPartnerSubaccount[] = "46936e82-8a4b-4b5e-a268-2b3e46234ca3";

// One sandbox for the suite; every test gets a fresh home, is logged in as
// alice with the global account ostrel-demo targeted, and starts from the
// sandbox's seed state.
class CommandsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sandbox_ = std::make_unique<Sandbox>(); }
  static void TearDownTestSuite() { sandbox_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(sandbox_->Started()) << sandbox_->Banner();
    ASSERT_EQ(control("POST", "/__sandbox/reset").status, 204);
    const RunOutput login = zorv({"login", "--url", sandbox_->URL(), "--user", "alice",
                                  "--password", "Sandbox-Alice-1", "--subdomain", "ostrel-demo"});
    ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
    ASSERT_EQ(control("DELETE", "/__sandbox/journal").status, 204);
  }

  static HttpResponse control(const std::string& method, const std::string& path,
                              const std::string& body = "") {
    return HttpRequest(method, sandbox_->URL() + path, body,
                       {{"Content-Type", "application/json"}});
  }

  RunOutput zorv(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {},
                 const std::optional<std::string>& input = std::nullopt) {
    return RunZorv(home_, args, env, input);
  }

  // The command requests the sandbox received since the journal was cleared.
  static std::vector<json::Value> commandRequests() {
    auto journal = json::Parse(control("GET", "/__sandbox/journal").body);
    std::vector<json::Value> out;
    if (!journal.ok()) return out;
    for (const auto& r : journal->Members()["requests"].Items()) {
      const json::Value* path = r.Find("path");
      if (path && path->AsString().rfind("/command/", 0) == 0) out.push_back(r);
    }
    return out;
  }

  static std::unique_ptr<Sandbox> sandbox_;
  TempHome home_;
};

std::unique_ptr<Sandbox> CommandsE2E::sandbox_;

TEST_F(CommandsE2E, RenderingsInTextFormat) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> inOutput;
  } cases[] = {
      // table
      {{"list", "accounts/subaccount"},
       {"Subaccount ID", "Trial Playground", kTrialSubaccount, "\n5 entries"}},
      // object listing, through the aliases of group and object type
      {{"get", "account/ga"}, {"Display name: Ostrel Demo", "Subdomain: ostrel-demo"}},
      // text with response placeholders, then a table (the hierarchy case)
      {{"get", "accounts/global-account", "--show-hierarchy"}, {"Ostrel Demo", "Engineering"}},
      // a positional value and an object with nested values
      {{"get", "accounts/directory", kEngineering}, {"Engineering"}},
  };
  for (const auto& c : cases) {
    const RunOutput r = zorv(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args[0] << " " << c.args[1] << "\n" << r.err;
    for (const auto& text : c.inOutput) {
      EXPECT_NE(r.out.find(text), std::string::npos) << "missing " << text << " in\n" << r.out;
    }
    EXPECT_NE(r.err.find("OK"), std::string::npos) << r.err;
  }
}

TEST_F(CommandsE2E, JsonFormatPrintsTheBodyAndNothingOnTheErrorStream) {
  const RunOutput r = zorv({"--format", "json", "list", "accounts/subaccount"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  auto body = json::Parse(r.out);
  ASSERT_TRUE(body.ok()) << r.out;
  // The format travels to the server with the command.
  const auto requests = commandRequests();
  ASSERT_EQ(requests.size(), 1u);
  const json::Value* headers = requests[0].Find("headers");
  ASSERT_NE(headers, nullptr);
  ASSERT_NE(headers->Find("x-tazu-format"), nullptr) << json::Write(*headers);
  EXPECT_EQ(headers->Find("x-tazu-format")->AsString(), "json");
  // A failing run with --format json still reports on the error stream.
  const RunOutput f = zorv(
      {"--format", "json", "get", "accounts/subaccount", "00000000-0000-4000-8000-000000000000"});
  EXPECT_EQ(f.exitCode, 1);
  EXPECT_NE(f.err.find("ERROR"), std::string::npos) << f.err;
}

TEST_F(CommandsE2E, RequestCarriesSessionSubdomainAndParameterValues) {
  const RunOutput r = zorv({"list", "accounts/subaccount", "--directory", kEngineering});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto requests = commandRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Find("path")->AsString(), "/command/v1.0.0/accounts/subaccount?list");
  const json::Value& headers = *requests[0].Find("headers");
  EXPECT_EQ(headers.Find("x-tazu-subdomain")->AsString(), "ostrel-demo");
  EXPECT_NE(headers.Find("x-tazu-sessionid"), nullptr);
  auto body = json::Parse(requests[0].Find("body")->AsString());
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(body->Members()["paramValues"].Members()["directory"].AsString(), kEngineering);
  EXPECT_EQ(body->Members()["paramValues"].Members()["globalAccount"].AsString(), "ostrel-demo");
  // Only the subaccounts of the directory's subtree.
  EXPECT_NE(r.out.find("Development"), std::string::npos);
  EXPECT_EQ(r.out.find("Trial Playground"), std::string::npos) << r.out;
}

TEST_F(CommandsE2E, NodeOfAnotherGlobalAccountIsCalledInItsGlobalAccount) {
  // The typed subaccount lies in another global account of the user: the
  // client asks the server for its global account and calls it there.
  const RunOutput r = zorv({"get", "accounts/subaccount", kPartnerSubaccount});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Partner Sandbox"), std::string::npos) << r.out;
  const auto requests = commandRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().Find("headers")->Find("x-tazu-subdomain")->AsString(),
            "ostrel-partner-lab");
}

TEST_F(CommandsE2E, ErrorAndFailedCategories) {
  // error: the body, the backend message and the correlation ID; exit code 1
  const RunOutput e = zorv({"get", "accounts/subaccount", "00000000-0000-4000-8000-000000000000"});
  EXPECT_EQ(e.exitCode, 1);
  EXPECT_NE(e.err.find("(Correlation ID: "), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("\"error\""), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("ERROR"), std::string::npos);
  // failed: the rendered body; exit code 2
  const RunOutput f = zorv({"create", "accounts/directory", "--display-name", "Again",
                            "--subdomain", "engineering-7f3a"});
  const RunOutput g = zorv({"create", "accounts/directory", "--display-name", "Again",
                            "--subdomain", "engineering-7f3a"});
  EXPECT_EQ(g.exitCode, 2) << f.err << g.err;
  EXPECT_NE(g.err.find("FAILED"), std::string::npos) << g.err;
}

TEST_F(CommandsE2E, CompatibilityModes) {
  // compatible: runs, the message on the error stream above the status
  const RunOutput c =
      zorv({"move", "accounts/subaccount", kTrialSubaccount, "--to-directory", kEngineering});
  EXPECT_EQ(c.exitCode, 0) << c.err;
  EXPECT_EQ(c.err.find("This zorv version moves subaccounts in an older way"), 0u) << c.err;
  // not-supported and discontinued: nothing is sent, exit code 2
  ASSERT_EQ(control("DELETE", "/__sandbox/journal").status, 204);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"subscribe", "accounts/subaccount", kTrialSubaccount},
        {"list", "accounts/data-center"}}) {
    const RunOutput r = zorv(args);
    EXPECT_EQ(r.exitCode, 2) << args[0] << r.err;
    EXPECT_NE(r.err.find("FAILED"), std::string::npos);
  }
  EXPECT_TRUE(commandRequests().empty());
}

TEST_F(CommandsE2E, ExperimentalCommandNeedsTheSetting) {
  const RunOutput off = zorv({"export", "accounts/global-account"});
  EXPECT_EQ(off.exitCode, 2) << off.err;
  EXPECT_TRUE(commandRequests().empty());
  ASSERT_EQ(zorv({"set", "config", "--commands.experimental", "true"}).exitCode, 0);
  const RunOutput on = zorv({"export", "accounts/global-account"});
  EXPECT_EQ(on.exitCode, 0) << on.err;
  EXPECT_FALSE(on.out.empty());
}

TEST_F(CommandsE2E, UnknownCommandsAndBadParameters) {
  const RunOutput unknown = zorv({"list", "accounts/nothing"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("list accounts/nothing"), std::string::npos) << unknown.err;

  const RunOutput badKey = zorv({"list", "accounts/subaccount", "--no-such-key", "x"});
  EXPECT_EQ(badKey.exitCode, 1);
  EXPECT_NE(badKey.err.find("Usage: zorv [OPTIONS] list accounts/subaccount"), std::string::npos)
      << badKey.err;

  // Optionality constraint violated: exit code 1 with the definition's text.
  const RunOutput missing = zorv({"create", "accounts/directory"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("Provide a display name with '--display-name'."), std::string::npos)
      << missing.err;

  // JSON parameter that is a scalar.
  const RunOutput scalar =
      zorv({"create", "accounts/directory", "--display-name", "X", "--custom-properties", "42"});
  EXPECT_EQ(scalar.exitCode, 1) << scalar.err;
  EXPECT_TRUE(commandRequests().empty());
}

TEST_F(CommandsE2E, ValueConstraintAndBooleanPrompt) {
  // Declined by value: exit code 3 with value and key placeholders filled.
  const RunOutput declined =
      zorv({"delete", "accounts/directory", kEngineering, "--confirm", "false"});
  EXPECT_EQ(declined.exitCode, 3) << declined.err;
  EXPECT_NE(declined.err.find("Directory '" + std::string(kEngineering) +
                              "' was not deleted. To delete without a question, add '--confirm'."),
            std::string::npos)
      << declined.err;
  EXPECT_NE(declined.err.find("CANCELED"), std::string::npos);
  EXPECT_TRUE(commandRequests().empty());

  // Asked on the terminal and answered no.
  PtySession no(ZorvBinary(), {"delete", "accounts/directory", kEngineering}, home_.Env());
  ASSERT_TRUE(no.Expect("?")) << no.Output();
  no.Send("n\r");
  EXPECT_EQ(no.Wait(), 3) << no.Output();
  EXPECT_TRUE(commandRequests().empty());
}

TEST_F(CommandsE2E, FileArguments) {
  const std::string props = home_.Path() + "/props.json";
  WriteFile(props, "[{\"key\": \"team\", \"value\": \"blue\"}]");
  const RunOutput r = zorv(
      {"create", "accounts/directory", "--display-name", "Blue", "--custom-properties", props});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto requests = commandRequests();
  ASSERT_EQ(requests.size(), 1u);
  auto body = json::Parse(requests[0].Find("body")->AsString());
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(body->Members()["paramValues"].Members()["customProperties"].AsString(),
            "[{\"key\": \"team\", \"value\": \"blue\"}]");

  // A binary file goes as file name and Base64 content.
  const std::string metadata = SourceDir() + "/sandbox/seed/corp-idp.xml";
  ASSERT_EQ(control("DELETE", "/__sandbox/journal").status, 204);
  const RunOutput t = zorv({"create", "security/trust", "--idp-metadata", metadata, "--name",
                            "corp", "--subaccount", kTrialSubaccount});
  EXPECT_EQ(t.exitCode, 0) << t.err;
  requests = commandRequests();
  ASSERT_EQ(requests.size(), 1u);
  body = json::Parse(requests[0].Find("body")->AsString());
  ASSERT_TRUE(body.ok());
  auto file = json::Parse(body->Members()["paramValues"].Members()["idpMetadata"].AsString());
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->Members()["filename"].AsString(), "corp-idp.xml");
  EXPECT_FALSE(file->Members()["value"].AsString().empty());

  // A folder or a missing file where a file is needed.
  for (const std::string& path : {home_.Path(), home_.Path() + "/missing.xml"}) {
    const RunOutput bad = zorv(
        {"create", "security/trust", "--idp-metadata", path, "--subaccount", kTrialSubaccount});
    EXPECT_EQ(bad.exitCode, 1) << path << bad.err;
  }
}

TEST_F(CommandsE2E, NotLoggedInIsToldAfterPrompting) {
  ASSERT_EQ(zorv({"logout"}).exitCode, 0);
  ASSERT_EQ(control("DELETE", "/__sandbox/journal").status, 204);
  const RunOutput r = zorv({"list", "accounts/subaccount", "--global-account", "ostrel-demo"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("You are currently not logged in."), std::string::npos) << r.err;
  EXPECT_TRUE(commandRequests().empty());
}

TEST_F(CommandsE2E, ServerMessageAndExpiredSession) {
  ASSERT_EQ(control("POST", "/__sandbox/faults",
                    R"({"path": "/command/*", "serverMessage": "Maintenance tonight.<br>Sorry."})")
                .status,
            201);
  const RunOutput r = zorv({"list", "accounts/subaccount"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("Maintenance tonight.\nSorry.\n"), std::string::npos) << r.err;

  ASSERT_EQ(control("DELETE", "/__sandbox/sessions").status, 204);
  const RunOutput expired = zorv({"list", "accounts/subaccount"});
  EXPECT_NE(expired.exitCode, 0);
  EXPECT_NE(expired.err.find("ERROR"), std::string::npos) << expired.err;
}

TEST_F(CommandsE2E, AsynchronousCreationIsWaitedFor) {
  ASSERT_EQ(control("POST", "/__sandbox/config", R"({"subaccountCreationDelayMs": 300})").status,
            200);
  const std::map<std::string, std::string> shortWaits{
      {"ZORV_MIN_ALLOWED_ASYNC_WAIT_DURATION_SECONDS", "1"}};
  const RunOutput ok = zorv({"create", "accounts/subaccount", "--display-name", "Waited",
                             "--subdomain", "waited-1", "--region", "eu10", "--wait", "5s"},
                            shortWaits);
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.err.find("Command accepted. Waiting for completion, polling status with zorv get "
                        "accounts/subaccount "),
            0u)
      << ok.err;
  EXPECT_NE(ok.out.find("State: OK"), std::string::npos) << ok.out;
  // The server was asked for JSON while waiting; the user's format is text again at the end.
  const auto requests = commandRequests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests.front().Find("headers")->Find("x-tazu-format")->AsString(), "json");

  // With --format json: no hint, the last status as JSON only.
  const RunOutput json =
      zorv({"--format", "json", "create", "accounts/subaccount", "--display-name", "Waited",
            "--subdomain", "waited-2", "--region", "eu10", "--wait", "5s"},
           shortWaits);
  EXPECT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.err, "");
  auto body = json::Parse(json.out);
  ASSERT_TRUE(body.ok()) << json.out;
  EXPECT_EQ(body->Members()["state"].AsString(), "OK");

  // A creation that fails ends the wait as a failure.
  const RunOutput failed = zorv({"create", "accounts/subaccount", "--display-name", "Broken",
                                 "--subdomain", "fail-1", "--region", "eu10", "--wait", "5s"},
                                shortWaits);
  EXPECT_EQ(failed.exitCode, 2) << failed.err;

  // A time-out below the shortest allowed one is refused before anything is sent.
  ASSERT_EQ(control("DELETE", "/__sandbox/journal").status, 204);
  const RunOutput tooShort = zorv({"create", "accounts/subaccount", "--display-name", "X",
                                   "--subdomain", "waited-3", "--region", "eu10", "--wait", "1s"});
  EXPECT_EQ(tooShort.exitCode, 2);
  EXPECT_NE(tooShort.err.find("Wait timeout must be at least 1m0s"), std::string::npos)
      << tooShort.err;
  EXPECT_TRUE(commandRequests().empty());
}

TEST_F(CommandsE2E, DamagedDefinitionInTheCacheIsDownloadedAgain) {
  ASSERT_EQ(zorv({"list", "accounts/available-region"}).exitCode, 0);
  std::string cacheFile;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.CacheHome())) {
    if (entry.path().filename() == "commands.json") cacheFile = entry.path().string();
  }
  ASSERT_FALSE(cacheFile.empty());
  std::string cache = ReadFile(cacheFile);
  const std::string from = R"("list":{"Parameters":{"globalAccount":{"Positional":false)";
  const size_t at = cache.find(from, cache.find(R"("available-region":{"actions":{)"));
  ASSERT_NE(at, std::string::npos) << cache.substr(0, 300);
  cache.replace(at + from.size() - 5, 5, "\"no\"");
  WriteFile(cacheFile, cache);

  const RunOutput r = zorv({"list", "accounts/available-region"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadFile(cacheFile).find(from), std::string::npos) << "cache not replaced";
}

// A served definition whose response mapping cases all have a condition
// would leave answers that no case takes: the catalogue is refused when it is
// read, so running the command and asking for its help end with that error,
// never with an abort, and nothing is sent.
TEST_F(CommandsE2E, DefinitionWithoutDefaultResponseCaseIsRefused) {
  ASSERT_EQ(control("POST", "/__sandbox/config", R"({"catalogue": {"groups": {"ops": {
    "objectTypes": {"job": {"actions": {"run": {"index": 0,
      "parameters": {"name": {"keys": ["--name"], "optionality": "optional", "index": 0}},
      "responseMappings": [{"case": [{"parameterSet": {"name": "name"}}],
                            "response": [{"statusCodes": [200]}]}]}}}}}}}})")
                .status,
            200);
  TempHome fresh;  // no catalogue cached to fall back on
  const std::map<std::string, std::string> defaultServer{{"ZORV_DEFAULTSERVER", sandbox_->URL()}};
  const std::string refused = "Could not unmarshal metadata json";
  const struct {
    const TempHome& home;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> inErr;
  } cases[] = {
      // No case would take the answer to this call.
      {home_, {}, {"run", "ops/job"}, 1, {refused + "\n\n", "ERROR\n"}},
      {home_,
       {},
       {"--verbose", "run", "ops/job", "--name", "x"},
       1,
       {refused +
        " (/groups/ops/objectTypes/job/actions/run/responseMappings: the command definition has "
        "no response mapping case without a condition)"}},
      // Help falls back to the catalogue cached at login, which lacks the command.
      {home_,
       {},
       {"help", "run", "ops/job"},
       0,
       {"Could not obtain help from CLI server. Displaying help from cache...\n"}},
      {fresh, defaultServer, {"help", "run", "ops/job"}, 1, {refused, "Could not obtain help"}},
      {fresh, defaultServer, {"run", "ops/job", "--help"}, 1, {refused, "Could not obtain help"}},
  };
  for (const auto& c : cases) {
    const RunOutput r = RunZorv(c.home, c.args, c.env);
    const std::string shown = c.args[0] + " " + c.args[1] + "\n" + r.err;
    EXPECT_EQ(r.exitCode, c.exitCode) << shown;
    for (const std::string& text : c.inErr) {
      EXPECT_NE(r.err.find(text), std::string::npos) << "missing " << text << " in\n" << shown;
    }
    for (const char* abort : {"missing default response mapping case", "Assertion"}) {
      EXPECT_EQ(r.err.find(abort), std::string::npos) << shown;
    }
    EXPECT_EQ(r.out.find("Usage: zorv [OPTIONS] run ops/job"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(commandRequests().empty());
}

// How the engine ends when a query wants more memory than its budget: built
// with AddressSanitizer (zorv is then too), the sanitizer's allocator ends it.
constexpr const char* kOutOfMemory = kBuiltWithAddressSanitizer
                                         ? "the query engine ended unexpectedly ("
                                         : "the query needed more than its budget of 1,024 MiB "
                                           "of memory";

// Queries of a rendering that run forever, exhaust memory or the stack, or
// write to the error stream: each runs in a child process held to a budget,
// a query cut short shows "<null>" with the reason in the trace, and the
// other properties and the run go on. The engine's error stream reaches
// nothing of the user's.
TEST_F(CommandsE2E, RunawayQueriesOfARenderingShowAsNull) {
  const struct {
    std::string label;
    std::string query;
    std::string shown;
    std::string reason;  // the start of the failure in the trace; "" when none
  } properties[] = {
      {"Plain", ".a", "alpha", ""},
      {"Debug", ".a | debug", "alpha", ""},
      {"Stderr", "stderr | .a", "alpha", ""},
      // Printing a value nested 200000 levels deep overflows the stack.
      {"Deep", "reduce range(200000) as $i (null; {a: .}) | tostring", "<null>",
       "the query engine ended unexpectedly ("},
      // Doubles a text past the memory budget.
      {"Huge", "reduce range(40) as $i (\"x\"; . + .) | length", "<null>", kOutOfMemory},
      {"Endless", "until(false; .)", "<null>", "the query ran longer than its budget of "},
      {"After", ".b", "beta", ""},
  };
  json::Value list = json::Value::MakeArray();
  std::string expectedOut;
  for (const auto& p : properties) {
    json::Value property = json::Value::MakeObject();
    property["label"] = p.label;
    property["query"] = p.query;
    list.PushBack(property);
    expectedOut += p.label + ": " + p.shown + "\n";
  }
  ASSERT_EQ(control("POST", "/__sandbox/config",
                    R"({"catalogue": {"groups": {"ops": {
    "objectTypes": {"report": {"actions": {"show": {"index": 0,
      "responseMappings": [{"case": [], "response": [{"statusCodes": [200],
        "renderings": [{"format": "object", "properties": )" +
                        json::Write(list) + "}]}]}]}}}}}}}}")
                .status,
            200);
  ASSERT_EQ(control("POST", "/__sandbox/faults", R"({"path": "/command/*?show",
    "body": "{\"a\": \"alpha\", \"b\": \"beta\", \"note\": \"raw-body-marker\"}",
    "contentType": "application/json"})")
                .status,
            201);

  const RunOutput r = zorv({"--verbose", "show", "ops/report"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expectedOut);
  EXPECT_NE(r.err.find("OK\n"), std::string::npos) << r.err;
  for (const auto& p : properties) {
    const std::string failed = "Query '" + p.query + "' failed with ";
    if (p.reason.empty()) {
      EXPECT_EQ(r.err.find(failed), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(failed + p.reason), std::string::npos) << failed << "\n" << r.err;
    }
  }
  EXPECT_EQ(r.err.find("raw-body-marker"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("DEBUG"), std::string::npos) << r.err;
  EXPECT_EQ(commandRequests().size(), 1u);
}

// A server that refuses a too-old client: its message is shown once, as the
// error; without a message the user is still told that an update is needed.
TEST_F(CommandsE2E, ClientUpdateRequiredIsToldOnce) {
  const struct {
    std::string rule;
    std::string expected;
    std::string once;  // a text that must appear exactly once
  } cases[] = {
      {R"({"path": "/command/*", "clientUpdate": true, "serverMessage": "Too old.<br>Update now."})",
       "Too old.\nUpdate now.\n\n", "Too old."},
      {R"({"path": "/command/*", "clientUpdate": true})",
       "This version of the zorv CLI is no longer supported by the CLI server. Please update your "
       "client.\n\n",
       "no longer supported"},
      {R"({"method": "POST", "path": "/login/*", "clientUpdate": true, "serverMessage": "Old."})",
       "Old.\n\n", "Old."},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(control("POST", "/__sandbox/faults", c.rule).status, 201);
    const bool login = c.rule.find("/login/") != std::string::npos;
    const RunOutput r = login
                            ? zorv({"login", "--url", sandbox_->URL(), "--user", "alice",
                                    "--password", "Sandbox-Alice-1", "--subdomain", "ostrel-demo"})
                            : zorv({"list", "accounts/available-region"});
    EXPECT_EQ(r.exitCode, 1) << c.rule << "\n" << r.err;
    const size_t at = r.err.find(c.expected);
    ASSERT_NE(at, std::string::npos) << c.rule << "\n" << r.err;
    EXPECT_EQ(r.err.find(c.once, at + c.expected.size()), std::string::npos) << c.rule << "\n"
                                                                             << r.err;
    EXPECT_NE(r.err.find("ERROR\n", at), std::string::npos) << r.err;
  }
}

// The journal of every request since it was cleared.
std::vector<json::Value> allRequests(const HttpResponse& journal) {
  auto parsed = json::Parse(journal.body);
  if (!parsed.ok()) return {};
  return parsed->Members()["requests"].Items();
}

// A user agent comment that is not allowed ends a command, a login, a logout,
// help and the information page before anything is sent, with the one
// message and the status word, like any other user error; commands that need
// no server still run.
TEST_F(CommandsE2E, InvalidUserAgentCommentIsAUserErrorBeforeAnyRequest) {
  const std::map<std::string, std::string> env{{"ZORV_CLI_USERAGENT_COMMENT", "not-allowed"}};
  const std::string message =
      "User agent comment read from environment variable ZORV_CLI_USERAGENT_COMMENT should "
      "match ^[a-zA-Z0-9 ]{1,30}$";
  const std::vector<std::string> commands[] = {
      {"list", "accounts/available-region"},
      {"login", "--url", sandbox_->URL(), "--user", "alice", "--password", "Sandbox-Alice-1"},
      {"logout"},
      // Help and the information page would fall back on the cached
      // catalogue for a server that cannot be reached.
      {"help", "list", "accounts/available-region"},
      {"--info"},
  };
  for (const auto& args : commands) {
    const RunOutput r = zorv(args, env);
    EXPECT_EQ(r.exitCode, 1) << args[0] << "\n" << r.err;
    // The message once, then the status line.
    const size_t at = r.err.find(message + "\n\n");
    EXPECT_NE(at, std::string::npos) << args[0] << "\n" << r.err;
    EXPECT_EQ(r.err.find(message, at + 1), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ERROR\n", at), std::string::npos) << args[0] << "\n" << r.err;
  }
  EXPECT_TRUE(allRequests(control("GET", "/__sandbox/journal")).empty());
  const RunOutput version = zorv({"--version"}, env);
  EXPECT_EQ(version.exitCode, 0) << version.err;
  // The login and the logout changed nothing: the session still works.
  EXPECT_EQ(zorv({"list", "accounts/available-region"}).exitCode, 0);
}

}  // namespace
}  // namespace zorv::e2e
