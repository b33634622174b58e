#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "support/client/client.h"
#include "support/json/json.h"
#include "wine_target.h"

// zorv.exe under Wine against the Linux sandbox over TLS on loopback: the
// commands a user runs first, the Windows places of its files and of the
// session, and the same answers as the Linux zorv gives for the same state.
// Wine gives a piped program no console: every question is answered through
// standard input.
namespace zorv::e2e::windows {
namespace {

constexpr char kPassword[] = "Sandbox-Alice-1";
constexpr char kEngineering[] = "ccba25f3-025f-4c69-a06b-78adad0a57c4";
constexpr char kFromCache[] =
    "Could not obtain help from CLI server. Displaying help from cache...\n";
// The service name of stored sessions: the default server's host name.
constexpr char kSessionService[] = "cli.zorv.example:session:";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::string valueOf(const std::string& text, const std::string& key) {
  for (const std::string& line : lines(text)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

const json::Value& member(const json::Value& object, const std::string& key) {
  static const json::Value null;
  const json::Value* v = object.IsObject() ? object.Find(key) : nullptr;
  return v != nullptr ? *v : null;
}

// A JSON value as text, for comparisons that show both sides.
std::string text(const json::Value& value) { return json::Write(value); }

// Escape sequences and carriage returns have no place in piped output.
void expectPlain(const RunOutput& r, const std::string& label) {
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << label << ": " << r.out;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << label << ": " << r.err;
  EXPECT_EQ(r.out.find('\r'), std::string::npos) << label << ": " << r.out;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << label << ": " << r.err;
}

class WindowsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Sandbox::Options options;
    options.tls = true;
    sandbox_ = std::make_unique<Sandbox>(options);
  }
  static void TearDownTestSuite() { sandbox_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(sandbox_->Started()) << sandbox_->Banner();
    configFile_ = home_.Path() + "/profile/config.json";
  }

  const Target& target() const { return TheTarget(); }
  bool underWine() const { return target().UnderWine(); }

  // zorv with the sandbox's CA file and this test's configuration file (or
  // the default place when `defaultLocation_` is set).
  RunOutput zorv(const std::vector<std::string>& args,
                 const std::optional<std::string>& input = std::nullopt,
                 const std::map<std::string, std::string>& extra = {}) const {
    std::map<std::string, std::string> env{
        {"SSL_CERT_FILE", target().ProgramPath(sandbox_->CAFile())}};
    if (!defaultLocation_) env["ZORV_CLIENTCONFIG"] = target().ProgramPath(configFile_);
    for (const auto& [k, v] : extra) env[k] = v;
    return target().Zorv(home_, args, env, input);
  }
  // The Linux zorv of this build in a home of its own: the reference.
  RunOutput linux(const std::vector<std::string>& args) const {
    return RunProgram(ZorvBinary(), args, linuxHome_.Env({{"SSL_CERT_FILE", sandbox_->CAFile()}}));
  }

  std::vector<std::string> login(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args{"login", "--url", sandbox_->URL(), "--user", "alice"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::vector<std::string> passwordLogin() const {
    return login({"--password", kPassword, "--subdomain", "ostrel-demo"});
  }
  void logInBoth() const {
    const RunOutput r = zorv(passwordLogin());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const RunOutput l = linux(passwordLogin());
    ASSERT_EQ(l.exitCode, 0) << l.out << l.err;
  }

  // The configuration file as the program names it.
  std::string programConfigPath() const {
    return defaultLocation_ ? (underWine() ? defaultProgramConfig() : home_.ConfigFile())
                            : target().ProgramPath(configFile_);
  }
  std::string defaultProgramConfig() const {
    return target().ProgramConfigRoot() + "\\Ostrel\\zorv\\config.json";
  }
  std::string machineConfigPath() const { return target().MachinePath(programConfigPath()); }
  std::string cacheFolder() const {
    return target().CacheRoot(home_) + "/Ostrel/zorv/" + CacheFolderName(programConfigPath());
  }
  std::string credentialTarget() const {
    return kSessionService + CacheFolderName(programConfigPath());
  }
  json::Value config() const {
    auto parsed = json::Parse(ReadFile(machineConfigPath()));
    return parsed.ok() ? *parsed : json::Value();
  }
  void setServerURL(const std::string& url) const {
    std::string text = ReadFile(machineConfigPath());
    const std::string key = "\"ServerURL\": \"";
    const size_t start = text.find(key);
    ASSERT_NE(start, std::string::npos) << text;
    const size_t value = start + key.size();
    text.replace(value, text.find('"', value) - value, url);
    WriteFile(machineConfigPath(), text);
  }
  // The HTTP status the sandbox answers a client request with this session.
  static long sessionStatus(const std::string& session) {
    return HttpRequest(
               "POST",
               sandbox_->URL() + "/client/" + client::VersionWithPrefix() + "/globalAccountList",
               "", {{"X-TAZU-SessionId", session}}, sandbox_->CAFile())
        .status;
  }

  static std::unique_ptr<Sandbox> sandbox_;
  TempHome home_;
  TempHome linuxHome_;
  std::string configFile_;
  bool defaultLocation_ = false;
};

std::unique_ptr<Sandbox> WindowsE2E::sandbox_;

TEST_F(WindowsE2E, PasswordLoginAnswersTheTrustQuestionThroughPipedInput) {
  const std::string url = sandbox_->URL();
  const std::vector<std::string> args{"login",   "--user",      "alice",      "--password",
                                      kPassword, "--subdomain", "ostrel-demo"};
  // Declined: nothing of the login is kept.
  RunOutput r = zorv(args, url + "\nno\n");
  EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("Do you trust this server? [no]> "), std::string::npos) << r.out;
  EXPECT_EQ(text(member(config(), "TrustedURLs")), "null") << ReadFile(machineConfigPath());

  r = zorv(args, url + "\nyes\n");
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  expectPlain(r, "login");
  EXPECT_NE(r.out.find("CLI server URL [https://cli.zorv.example]> \n"
                       "Connecting to CLI server at " +
                       url +
                       "...\n"
                       "Server certificate subject: CN=localhost,O=zorv sandbox\n"
                       "Server certificate fingerprint: "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("You're about to send your credentials to this server for the first "
                       "time.\nDo you trust this server? [no]> \n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Authentication successful\n\nCurrent target:\n"
                       " Ostrel Demo (global account, subdomain: ostrel-demo)\n\n"
                       "We stored your configuration file at: " +
                       programConfigPath() + "\n"),
            std::string::npos)
      << r.out;
  const json::Value cfg = config();
  EXPECT_EQ(text(member(cfg, "ServerURL")), text(json::Value(url)));
  EXPECT_EQ(text(member(cfg, "UserName")), text(json::Value("alice")));
  ASSERT_EQ(member(cfg, "TrustedURLs").Items().size(), 1u) << ReadFile(machineConfigPath());
  EXPECT_EQ(member(cfg, "TrustedURLs").Items()[0], json::Value(url));
  EXPECT_EQ(text(member(member(cfg, "Authentication"), "Mail")),
            text(json::Value("alice@example.com")));
  EXPECT_EQ(ReadFile(machineConfigPath()).find(kPassword), std::string::npos);
  EXPECT_EQ(r.out.find(kPassword), std::string::npos);
  // The trusted server is not asked about again; the CA file is what makes
  // its certificate acceptable.
  r = zorv(passwordLogin());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("Do you trust"), std::string::npos) << r.out;
  r = zorv(passwordLogin(), std::nullopt, {{"SSL_CERT_FILE", ""}});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Error connecting to server: SSL certificate problem: self-signed "
                       "certificate"),
            std::string::npos)
      << r.err;
}

TEST_F(WindowsE2E, TableObjectAndJsonAreTheSameAsOnLinux) {
  logInBoth();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> inOutput;
  };
  const std::vector<Case> cases = {
      {{"list", "accounts/subaccount"}, {"Subaccount ID", "Trial Playground", "\n5 entries\n"}},
      {{"get", "account/ga"}, {"Display name: Ostrel Demo\n", "Subdomain: ostrel-demo\n"}},
      {{"get", "accounts/directory", kEngineering}, {"Engineering"}},
      {{"--format", "json", "list", "accounts/subaccount"},
       {"\"displayName\": \"Trial Playground\""}},
  };
  for (const Case& c : cases) {
    const std::string label = c.args[0] + " " + c.args[1];
    const RunOutput r = zorv(c.args);
    EXPECT_EQ(r.exitCode, 0) << label << "\n" << r.err;
    for (const std::string& text : c.inOutput) {
      EXPECT_NE(r.out.find(text), std::string::npos) << label << ": " << text << "\n" << r.out;
    }
    expectPlain(r, label);
    const RunOutput l = linux(c.args);
    EXPECT_EQ(r.out, l.out) << label;
    EXPECT_EQ(r.err, l.err) << label;
  }
  const RunOutput j = zorv({"--format", "json", "get", "account/ga"});
  EXPECT_EQ(j.exitCode, 0) << j.err;
  EXPECT_EQ(j.err, "");
  EXPECT_TRUE(json::Parse(j.out).ok()) << j.out;
}

// The operating system as the requests name it: "Windows/" and the
// architecture, with the comment from the environment.
TEST_F(WindowsE2E, RequestsNameTheSystemInTheUserAgent) {
  const auto userAgents = [] {
    const HttpResponse r =
        HttpRequest("GET", sandbox_->URL() + "/__sandbox/journal", "", {}, sandbox_->CAFile());
    std::vector<std::string> found;
    auto journal = json::Parse(r.body);
    if (!journal.ok()) return found;
    for (const json::Value& entry : member(*journal, "requests").Items()) {
      found.push_back(member(member(entry, "headers"), "user-agent").AsString());
    }
    return found;
  };
  ASSERT_EQ(
      HttpRequest("DELETE", sandbox_->URL() + "/__sandbox/journal", "", {}, sandbox_->CAFile())
          .status,
      204);
  ASSERT_EQ(zorv(passwordLogin()).exitCode, 0);
  ASSERT_EQ(zorv({"list", "accounts/subaccount"}, std::nullopt,
                 {{"ZORV_CLI_USERAGENT_COMMENT", "build 7"}})
                .exitCode,
            0);
  const std::vector<std::string> agents = userAgents();
  ASSERT_GE(agents.size(), 3u);
  const std::string system = underWine() ? "Windows/amd64" : "Linux/";
  const std::string start = "zorvCLI/" + client::Version() + " (" + system;
  for (size_t i = 0; i + 1 < agents.size(); ++i)
    EXPECT_EQ(agents[i].rfind(start, 0), 0u) << agents[i];
  if (underWine()) {
    EXPECT_EQ(agents.front(), start + ")");
    EXPECT_EQ(agents.back(), start + "; build 7)");
  }
}

TEST_F(WindowsE2E, HelpComesFromTheServerAndThenFromTheCache) {
  logInBoth();
  const std::vector<std::string> page{"help", "list", "accounts/subaccount"};
  const RunOutput online = zorv(page);
  ASSERT_EQ(online.exitCode, 0) << online.err;
  EXPECT_NE(online.out.find("--directory"), std::string::npos) << online.out;
  expectPlain(online, "help");
  EXPECT_EQ(online.out, linux(page).out);
  EXPECT_TRUE(FileExists(cacheFolder() + "/commands.json")) << cacheFolder();

  // The server gone: the same page from the cache, with the notice.
  setServerURL("http://127.0.0.1:9");
  for (const std::vector<std::string>& args : {page, std::vector<std::string>{"help", "all"}}) {
    const RunOutput r = zorv(args);
    EXPECT_EQ(r.exitCode, 0) << args[1] << r.err;
    EXPECT_EQ(r.err, std::string(kFromCache) + "\n") << args[1];
  }
  EXPECT_EQ(zorv(page).out, online.out);
}

TEST_F(WindowsE2E, CompletionAnswersForPowerShellAndBashAreTheSameAsOnLinux) {
  logInBoth();
  // Each request: the answer is Linux zorv's (and, where given, exactly
  // `out`); PowerShell's answers are JSON lines with a completion text.
  struct Case {
    std::vector<std::string> args;
    bool jsonLines = false;
    std::optional<std::string> out;
  };
  const std::optional<std::string> any;
  const std::vector<Case> cases = {
      {{"lo", "--autocomplete=ac:1:bash:lo"}, false, "login\nlogout"},
      {{"list", "accounts/sub", "--autocomplete=ac:1:bash:accounts/sub"}, false, any},
      {{"list", "accounts/subaccount", "--autocomplete=ac:1:bash:--"}, false, any},
      {{"--autocomplete=ac:1:powershell:"}, true, any},
      {{"list", "--autocomplete=ac:1:powershell:"}, true, any},
      {{"list", "accounts/subaccount", "--autocomplete=ac:1:powershell:--"}, true, any},
      {{"list", "accounts/subaccount", "--autocomplete=ac:1:pwsh:"}, true, any},
      // The integration scripts.
      {{"--autocomplete=init:powershell"}, false, any},
      {{"--autocomplete=init:bash"}, false, any},
  };
  for (const Case& c : cases) {
    const std::string label = c.args.back();
    const RunOutput r = zorv(c.args);
    EXPECT_EQ(r.exitCode, 0) << label << r.err;
    EXPECT_FALSE(r.out.empty()) << label;
    const RunOutput l = linux(c.args);
    EXPECT_EQ(r.out, l.out) << label;
    EXPECT_EQ(r.err, l.err) << label;
    if (c.out) {
      EXPECT_EQ(r.out, *c.out) << label;
    }
    if (c.jsonLines) {
      for (const std::string& line : lines(r.out)) {
        auto parsed = json::Parse(line);
        ASSERT_TRUE(parsed.ok()) << label << ": " << line;
        EXPECT_NE(parsed->FindIgnoreCase("CompletionText"), nullptr) << line;
      }
    }
  }
}

TEST_F(WindowsE2E, SetResetAndListConfig) {
  const RunOutput set = zorv({"set", "config", "--format", "json"});
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_NE(set.err.find("To see current values, use 'zorv list config'."), std::string::npos)
      << set.err;
  EXPECT_EQ(text(member(member(config(), "Settings"), "format")), text(json::Value("json")))
      << ReadFile(machineConfigPath());
  // With the format json, the list itself is JSON.
  const RunOutput list = zorv({"list", "config"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  auto listed = json::Parse(list.out);
  ASSERT_TRUE(listed.ok()) << list.out;
  ASSERT_FALSE(listed->Items().empty()) << list.out;
  EXPECT_EQ(text(member(listed->Items()[0], "key")), text(json::Value("--format")));
  EXPECT_EQ(text(member(listed->Items()[0], "value")), text(json::Value("json")));
  ASSERT_EQ(linux({"set", "config", "--format", "json"}).exitCode, 0);
  EXPECT_EQ(list.out, linux({"list", "config"}).out);

  const RunOutput reset = zorv({"reset", "config", "--format"});
  EXPECT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_EQ(text(member(member(config(), "Settings"), "format")), text(json::Value("default")));
  EXPECT_NE(zorv({"list", "config"}).out.find("│ --format                   │ text (default) "),
            std::string::npos);
}

TEST_F(WindowsE2E, SessionIsAGenericCredentialOfTheCredentialManagerUntilLogout) {
  if (!underWine()) GTEST_SKIP() << "the Credential Manager is Windows'";
  const RunOutput login = zorv(passwordLogin());
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;

  RunOutput stored = target().WinCheck({"credential", credentialTarget()});
  ASSERT_EQ(stored.exitCode, 0) << credentialTarget() << ": " << stored.out << stored.err;
  EXPECT_EQ(valueOf(stored.out, "user"), CacheFolderName(programConfigPath()));
  EXPECT_EQ(valueOf(stored.out, "type"), "1");     // CRED_TYPE_GENERIC
  EXPECT_EQ(valueOf(stored.out, "persist"), "2");  // CRED_PERSIST_LOCAL_MACHINE
  const std::string session = valueOf(stored.out, "secret");
  ASSERT_FALSE(session.empty());
  EXPECT_EQ(sessionStatus(session), 200);
  // Only there: not in the configuration, the cache folder or the output.
  EXPECT_FALSE(FileExists(cacheFolder() + "/session"));
  EXPECT_EQ(ReadFile(machineConfigPath()).find(session), std::string::npos);
  EXPECT_EQ(login.out.find(session), std::string::npos);
  EXPECT_EQ(login.err.find(session), std::string::npos);
  // The stored session is the one the next commands use.
  EXPECT_EQ(zorv({"list", "accounts/subaccount"}).exitCode, 0);

  const RunOutput logout = zorv({"logout"});
  EXPECT_EQ(logout.exitCode, 0) << logout.err;
  EXPECT_NE(logout.out.find("Successfully logged out user 'alice@example.com' from CLI server " +
                            sandbox_->URL() + "."),
            std::string::npos)
      << logout.out;
  stored = target().WinCheck({"credential", credentialTarget()});
  EXPECT_EQ(stored.exitCode, 3) << stored.out;
  EXPECT_EQ(sessionStatus(session), 401);
  EXPECT_EQ(text(member(member(config(), "Authentication"), "Mail")), text(json::Value("")));
  EXPECT_NE(zorv({"list", "accounts/subaccount"}).exitCode, 0);
}

TEST_F(WindowsE2E, WithoutTheSecureStoreTheSessionIsKeptInTheSessionFile) {
  const RunOutput set = zorv({"set", "config", "--login.securestore", "false"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const RunOutput login = zorv(passwordLogin());
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
  const std::string file = cacheFolder() + "/session";
  ASSERT_TRUE(FileExists(file)) << file;
  const std::string session = ReadFile(file);
  EXPECT_EQ(sessionStatus(session), 200);
  if (underWine()) {
    const RunOutput stored = target().WinCheck({"credential", credentialTarget()});
    EXPECT_EQ(stored.exitCode, 3) << stored.out;
  }
  EXPECT_EQ(zorv({"list", "accounts/subaccount"}).exitCode, 0);

  const RunOutput logout = zorv({"logout"});
  EXPECT_EQ(logout.exitCode, 0) << logout.err;
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(sessionStatus(session), 401);
}

// The Credential Manager refuses a credential whose name is too long for it
// (Wine from 250 characters on; the name starts with the default server's
// host name): the session goes to the session file with the fallback line in
// the trace, and the next commands use it until the logout removes it.
TEST_F(WindowsE2E, ASessionTheCredentialManagerRefusesIsKeptInTheSessionFile) {
  if (!underWine()) GTEST_SKIP() << "the refusal is the Credential Manager's";
  std::string host;
  for (int label = 0; label < 4; ++label)
    host += std::string(60, static_cast<char>('a' + label)) + ".";
  host += "example";
  const std::map<std::string, std::string> env{{"ZORV_DEFAULTSERVER", "https://" + host}};
  std::vector<std::string> args = passwordLogin();
  args.insert(args.begin(), "--verbose");
  const RunOutput login = zorv(args, std::nullopt, env);
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
  EXPECT_NE(
      login.err.find("Secure storage implementation not available, using file system instead."),
      std::string::npos)
      << login.err;
  const std::string file = cacheFolder() + "/session";
  ASSERT_TRUE(FileExists(file)) << file;
  const std::string session = ReadFile(file);
  EXPECT_EQ(sessionStatus(session), 200);
  EXPECT_EQ(login.out.find(session), std::string::npos);
  EXPECT_EQ(login.err.find(session), std::string::npos);
  const std::string name = host + ":session:" + CacheFolderName(programConfigPath());
  EXPECT_EQ(target().WinCheck({"credential", name}).exitCode, 3);

  const RunOutput list = zorv({"list", "accounts/subaccount"}, std::nullopt, env);
  EXPECT_EQ(list.exitCode, 0) << list.out << list.err;
  const RunOutput logout = zorv({"logout"}, std::nullopt, env);
  EXPECT_EQ(logout.exitCode, 0) << logout.err;
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(sessionStatus(session), 401);
}

TEST_F(WindowsE2E, DefaultPlacesAreTheApplicationDataFolders) {
  defaultLocation_ = true;
  std::error_code ec;
  std::filesystem::remove(machineConfigPath(), ec);
  const RunOutput login = zorv(passwordLogin());
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
  EXPECT_NE(login.out.find("We stored your configuration file at: " + programConfigPath() + "\n"),
            std::string::npos)
      << login.out;
  EXPECT_TRUE(FileExists(machineConfigPath())) << machineConfigPath();
  EXPECT_EQ(text(member(config(), "ServerURL")), text(json::Value(sandbox_->URL())));
  EXPECT_TRUE(FileExists(cacheFolder() + "/commands.json")) << cacheFolder();
  EXPECT_TRUE(FileExists(target().CacheRoot(home_) + "/Ostrel/zorv/cachedirhealthcheck"));
  if (underWine()) {
    // Nothing in the XDG folders of the home zorv.exe ran with.
    for (const std::string& folder : {home_.ConfigHome(), home_.CacheHome()}) {
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
    }
    EXPECT_EQ(target().WinCheck({"credential", credentialTarget()}).exitCode, 0);
  }
  EXPECT_EQ(zorv({"logout"}).exitCode, 0);
  std::filesystem::remove(machineConfigPath(), ec);
}

// A folder name with blanks and characters outside ASCII, deep enough that
// the configuration file's path is longer than 260 characters.
TEST_F(WindowsE2E, ConfigurationInALongFolderWithBlanksAndNonAsciiNames) {
  std::string folder = home_.Path() + "/with blanks/Ünïcødé ☃ 設定";
  while (target().ProgramPath(folder).size() < 280) folder += "/folder-" + std::string(40, 'x');
  configFile_ = folder + "/config.json";
  ASSERT_GT(target().ProgramPath(configFile_).size(), 260u);
  const std::vector<std::string> option{"--config", target().ProgramPath(configFile_)};
  auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), option.begin(), option.end());
    return args;
  };
  const RunOutput login = zorv(with(passwordLogin()), std::nullopt, {{"ZORV_CLIENTCONFIG", ""}});
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
  EXPECT_NE(login.out.find("We stored your configuration file at: " + programConfigPath() + "\n"),
            std::string::npos)
      << login.out;
  EXPECT_TRUE(FileExists(configFile_));
  EXPECT_EQ(text(member(config(), "UserName")), text(json::Value("alice")));
  EXPECT_TRUE(FileExists(cacheFolder() + "/commands.json")) << cacheFolder();
  const RunOutput list =
      zorv(with({"list", "accounts/subaccount"}), std::nullopt, {{"ZORV_CLIENTCONFIG", ""}});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("5 entries"), std::string::npos) << list.out;
  // The same file through the environment variable: the same configuration.
  const RunOutput info = zorv({"list", "accounts/subaccount"});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(zorv(with({"logout"}), std::nullopt, {{"ZORV_CLIENTCONFIG", ""}}).exitCode, 0);
  EXPECT_EQ(text(member(member(config(), "Authentication"), "Mail")), text(json::Value("")));
}

// A folder and file that nothing may change (immutable, which holds even
// for root; read-only modes otherwise).
class Unchangeable {
 public:
  explicit Unchangeable(std::vector<std::string> paths) : paths_(std::move(paths)) {
    std::vector<std::string> args{"+i"};
    args.insert(args.end(), paths_.begin(), paths_.end());
    if (RunProgram("/usr/bin/chattr", args, {{"PATH", "/usr/bin:/bin"}}).exitCode == 0) {
      immutable_ = true;
      return;
    }
    if (::geteuid() == 0) return;
    for (const std::string& path : paths_) ::chmod(path.c_str(), 0555);
    readOnly_ = true;
  }
  ~Unchangeable() {
    if (immutable_) {
      std::vector<std::string> args{"-i"};
      args.insert(args.end(), paths_.begin(), paths_.end());
      RunProgram("/usr/bin/chattr", args, {{"PATH", "/usr/bin:/bin"}});
    }
    if (readOnly_) {
      for (const std::string& path : paths_) ::chmod(path.c_str(), 0755);
    }
  }
  Unchangeable(const Unchangeable&) = delete;
  Unchangeable& operator=(const Unchangeable&) = delete;
  bool Holds() const { return immutable_ || readOnly_; }

 private:
  std::vector<std::string> paths_;
  bool immutable_ = false;
  bool readOnly_ = false;
};

TEST_F(WindowsE2E, AConfigurationThatCannotBeWrittenIsReportedAndKeptWhole) {
  ASSERT_EQ(zorv(passwordLogin()).exitCode, 0);
  const std::string before = ReadFile(configFile_);
  const std::string folder = std::filesystem::path(configFile_).parent_path().string();
  const std::vector<std::string> entriesBefore = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }();
  Unchangeable locked({configFile_, folder});
  if (!locked.Holds()) GTEST_SKIP() << "no way to make a folder unchangeable here";
  const RunOutput r = zorv({"set", "config", "--format", "json"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Could not write configuration. Reason: Missing permissions. File: " +
                       programConfigPath()),
            std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(configFile_), before);
  // Reading still works: the commands run with the stored login.
  const RunOutput list = zorv({"list", "accounts/subaccount"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> entriesAfter;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    entriesAfter.push_back(e.path().filename().string());
  }
  EXPECT_EQ(entriesAfter, entriesBefore);
}

// On a terminal Wine gives zorv.exe a console: the password prompt reads it
// hidden, and Ctrl+C at the prompt ends the run with the console as it was.
TEST_F(WindowsE2E, OnAConsoleThePasswordIsHiddenAndCtrlCLeavesTheConsoleAsItWas) {
  struct Case {
    std::string keys;
    int exitCode;
    std::string ending;
  };
  const std::vector<Case> cases = {
      {std::string(kPassword) + "\r", 0, "Authentication successful"},
      {"half-typed\x03", 130, ""},
  };
  for (const Case& c : cases) {
    PtySession::Options options;
    options.columns = 100;
    options.rows = 40;
    options.keepTerminal = true;
    std::map<std::string, std::string> env{
        {"SSL_CERT_FILE", target().ProgramPath(sandbox_->CAFile())},
        {"ZORV_CLIENTCONFIG", target().ProgramPath(configFile_)},
        {"TERM", "xterm-256color"}};
    auto session = target().Pty(home_, login({"--subdomain", "ostrel-demo"}), env, options);
    ASSERT_TRUE(session->Expect("Password> ", std::chrono::seconds(30))) << session->Output();
    // Keys typed before the prompt hides its input are echoed by the terminal itself.
    ASSERT_TRUE(session->WaitForHiddenInput()) << session->Output();
    session->Send(c.keys);
    EXPECT_EQ(session->Wait(std::chrono::seconds(30)), c.exitCode) << session->Output();
    EXPECT_NE(session->Output().find(c.ending), std::string::npos) << session->Output();
    EXPECT_EQ(session->Output().find(kPassword), std::string::npos) << session->Output();
    EXPECT_EQ(session->Output().find("half-typed"), std::string::npos) << session->Output();
    EXPECT_EQ(session->SettingsNow(), session->SettingsBefore()) << c.exitCode;
  }
}

TEST_F(WindowsE2E, WithoutAConsoleQuestionsReadThePipe) {
  // No password on the command line and no console to ask on.
  RunOutput r = zorv(login({"--subdomain", "ostrel-demo"}), "");
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Sorry. Interactive password input is not supported in the current shell."),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(FileExists(configFile_) &&
               member(member(config(), "Authentication"), "Mail") != json::Value(""));
  // The password from standard input, then the global account chosen by
  // number on the next line.
  r = zorv(login({"--password-stdin"}), std::string(kPassword) + "\n1\n");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Current target:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(kPassword), std::string::npos);
  expectPlain(r, "login");
  // A closed input ends a question as an end of input.
  r = zorv({"login"}, std::nullopt);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Reading input failed: EOF"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zorv::e2e::windows
