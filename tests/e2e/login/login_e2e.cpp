#include "login_e2e.h"

#include <filesystem>

#include "support/client/client.h"

namespace zorv::e2e::login {

namespace {

Sandbox::Options withTLS() {
  Sandbox::Options options;
  options.tls = true;
  return options;
}

}  // namespace

LoginE2E::LoginE2E() : sandbox_(withTLS()) {}

void LoginE2E::SetUp() { ASSERT_TRUE(sandbox_.Started()) << sandbox_.Banner(); }

std::map<std::string, std::string> LoginE2E::env(
    const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> all{{"SSL_CERT_FILE", sandbox_.CAFile()}};
  for (const auto& [k, v] : extra) all[k] = v;
  return home_.Env(all);
}

RunOutput LoginE2E::zorv(const std::vector<std::string>& args,
                         const std::optional<std::string>& input,
                         const std::map<std::string, std::string>& extra) const {
  return RunProgram(ZorvBinary(), args, env(extra), input);
}

std::unique_ptr<PtySession> LoginE2E::pty(const std::vector<std::string>& args,
                                          const std::map<std::string, std::string>& extra) const {
  return std::make_unique<PtySession>(ZorvBinary(), args, env(extra), 100, 40);
}

std::vector<std::string> LoginE2E::aliceLogin(const std::vector<std::string>& more) const {
  std::vector<std::string> args{"login", "--url",      sandbox_.URL(), "--user",
                                kAlice,  "--password", kAlicePassword};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

void LoginE2E::fault(const std::string& rule) const {
  const HttpResponse r = HttpRequest("POST", sandbox_.URL() + "/__sandbox/faults", rule,
                                     {{"Content-Type", "application/json"}}, sandbox_.CAFile());
  ASSERT_EQ(r.status / 100, 2) << rule << ": " << r.body;
}

int LoginE2E::requests(const std::string& method, const std::string& pathPrefix) const {
  const HttpResponse r =
      HttpRequest("GET", sandbox_.URL() + "/__sandbox/journal", "", {}, sandbox_.CAFile());
  usererr::Result<json::Value> journal = json::Parse(r.body);
  if (!journal.ok()) return -1;
  int n = 0;
  for (const json::Value& entry : Member(*journal, "requests").Items()) {
    const std::string& m = Member(entry, "method").AsString();
    const std::string& p = Member(entry, "path").AsString();
    if (m == method && p.starts_with(pathPrefix)) ++n;
  }
  return n;
}

std::string LoginE2E::formPath(const std::string& pageURL) const {
  const HttpResponse page = HttpRequest("GET", pageURL, "", {}, sandbox_.CAFile());
  const std::string marker = "action=\"";
  const size_t at = page.body.find(marker);
  if (page.status != 200 || at == std::string::npos) return "";
  const size_t start = at + marker.size();
  return page.body.substr(start, page.body.find('"', start) - start);
}

long LoginE2E::submitSignIn(const std::string& form, const std::string& user,
                            const std::string& password, const std::string& action) const {
  return HttpRequest("POST", sandbox_.URL() + form,
                     "user=" + user + "&password=" + password + "&action=" + action,
                     {{"Content-Type", "application/x-www-form-urlencoded"}}, sandbox_.CAFile())
      .status;
}

void LoginE2E::signInAt(const std::string& pageURL, const std::string& user,
                        const std::string& password, const std::string& action) const {
  const std::string form = formPath(pageURL);
  ASSERT_NE(form, "") << pageURL;
  ASSERT_EQ(submitSignIn(form, user, password, action), 200);
}

json::Value LoginE2E::config() const {
  usererr::Result<json::Value> parsed = json::Parse(ReadFile(home_.ConfigFile()));
  return parsed.ok() ? *parsed : json::Value();
}

void LoginE2E::writeConfig(const json::Value& value) const {
  WriteFile(home_.ConfigFile(), json::Write(value, {4, false}));
}

std::string LoginE2E::sessionFile() const {
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.CacheHome(), ec)) {
    if (entry.path().filename() == "session") return entry.path().string();
  }
  return "";
}

void LoginE2E::expectLoggedOut(const std::string& label) const {
  EXPECT_EQ(sessionFile(), "") << label;
  const json::Value cfg = config();
  EXPECT_EQ(Member(Member(cfg, "Authentication"), "Mail"), json::Value("")) << label;
}

std::string LoginE2E::versionSegment() const { return client::VersionWithPrefix(); }

bool ExpectCount(PtySession& session, const std::string& text, size_t count,
                 std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    size_t n = 0;
    for (size_t at = session.Output().find(text); at != std::string::npos;
         at = session.Output().find(text, at + 1)) {
      ++n;
    }
    if (n >= count) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Reads what arrived meanwhile; the text looked for never occurs.
    if (session.Expect("\x01\x02", std::chrono::milliseconds(50))) return false;
  }
}

std::string WordAfter(PtySession& session, const std::string& prefix) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::string& out = session.Output();
    const size_t at = out.find(prefix);
    if (at != std::string::npos) {
      const size_t start = at + prefix.size();
      const size_t lineEnd = out.find('\n', start);
      if (lineEnd != std::string::npos) {
        return out.substr(start, out.find_first_of(" \r\n", start) - start);
      }
    }
    if (std::chrono::steady_clock::now() > deadline) return "";
    session.Expect("\x01\x02", std::chrono::milliseconds(50));
  }
}

const json::Value& Member(const json::Value& object, const std::string& key) {
  static const json::Value null;
  const json::Value* v = object.IsObject() ? object.Find(key) : nullptr;
  return v != nullptr ? *v : null;
}

}  // namespace zorv::e2e::login
