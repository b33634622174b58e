#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "harness.h"

namespace zorv::e2e {
namespace {

const char kFreshConfig[] = R"({
    "ServerURL": "https://cli.zorv.example",
    "UserName": "",
    "CustomIdp": "",
    "Version": "1.0.0",
    "TargetHierarchy": null,
    "Favorites": null,
    "Authentication": {
        "Mail": "",
        "Issuer": ""
    },
    "TrustedURLs": null,
    "Autocomplete": null,
    "Settings": {
        "commands.experimental": "default",
        "format": "default",
        "login.securestore": "default",
        "login.showglobalaccounts": "default",
        "login.sso": "default",
        "target.hierarchy": "default",
        "theme": "default",
        "verbose": "default"
    }
})";

const char kProductLine[] = "Ostrel ZORV command line interface (client v1.0.0)";

TEST(StartupTest, FirstRunCreatesTheConfigurationFile) {
  TempHome home;
  const RunOutput r = RunZorv(home, {"--version"});
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_TRUE(FileExists(home.ConfigFile()));
  EXPECT_EQ(ReadFile(home.ConfigFile()), kFreshConfig);
  struct stat st {};
  ASSERT_EQ(stat(home.ConfigFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second run reads the file and leaves it as it is.
  EXPECT_EQ(RunZorv(home, {"--version"}).exitCode, 0);
  EXPECT_EQ(ReadFile(home.ConfigFile()), kFreshConfig);
}

TEST(StartupTest, VersionLineWinsOverEverythingAfterIt) {
  TempHome home;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                               {"--version", "list", "accounts/subaccount"},
                                               {"--verbose", "--version", "help"}}) {
    const RunOutput r = RunZorv(home, args, {{"ZORV_DEFAULTSERVER", ""}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(kProductLine) + "\n");
    // Only the closing blank line (and the trace with --verbose).
    EXPECT_TRUE(r.err.size() >= 1 && r.err.back() == '\n');
    // No status line (the trace names temporary paths, which may hold "OK").
    EXPECT_EQ(("\n" + r.err).find("\n\u2713 OK\n"), std::string::npos) << r.err;
    EXPECT_EQ(("\n" + r.err).find("\nOK\n"), std::string::npos) << r.err;
  }
}

TEST(StartupTest, BadOptionsShowTheInvalidOptionPage) {
  TempHome home;
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
  } cases[] = {
      {{"--foo=bar", "list"}, "Unknown option: --foo"},
      {{"-v"}, "Unknown option: -v"},
      {{"--format"}, "Missing value for option: --format"},
      {{"--format", "--verbose"}, "Missing value for option: --format"},
      {{"--format", "xml"},
       "'xml' is not a supported output format. Enter 'json' as value for option: --format"},
      {{"--config"}, "Missing value for option: --config"},
      {{""}, ""},
  };
  for (const auto& c : cases) {
    const RunOutput r = RunZorv(home, c.args);
    if (c.firstLine.empty()) {
      EXPECT_GE(r.exitCode, 0);
      EXPECT_LE(r.exitCode, 3);
      continue;
    }
    EXPECT_EQ(r.exitCode, 1) << c.firstLine;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstLine);
    EXPECT_NE(r.err.find("--verbose"), std::string::npos) << "option list missing: " << r.err;
    EXPECT_NE(r.err.find("ERROR"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
}

TEST(StartupTest, MalformedCommandLinesEndWithAnExitCodeOfTheirOwn) {
  TempHome home;
  const std::vector<std::vector<std::string>> lines = {
      {""},
      {"-"},
      {"--"},
      {"="},
      {"--="},
      {"", ""},
      {"-", "--"},
      {"list", "="},
      {"list", "-"},
      {"list", "--"},
      {"--config=", "--version"},
      {std::string(100000, 'a')},
      {"\xff\xfe", "\xc3"},
      {"--format=", "x"},
      {"help", "help", "help"},
      {"--help", "all", "all"},
      {"list", "accounts/subaccount", "-=", "--=x", "-"},
  };
  for (const auto& words : lines) {
    const RunOutput r = RunZorv(home, words);
    EXPECT_GE(r.exitCode, 0) << words[0];
    EXPECT_LE(r.exitCode, 3) << words[0];
  }
  EXPECT_EQ(ReadFile(home.ConfigFile()), kFreshConfig);
}

TEST(StartupTest, ConfigurationLocationVariants) {
  TempHome home;
  const std::string folder = home.Path() + "/elsewhere";
  std::filesystem::create_directories(folder);
  // --config naming a file, with = and as a separate word.
  EXPECT_EQ(RunZorv(home, {"--config", folder + "/my.json", "--version"}).exitCode, 0);
  EXPECT_TRUE(FileExists(folder + "/my.json"));
  EXPECT_EQ(RunZorv(home, {"--config=" + folder + "/other.json", "--version"}).exitCode, 0);
  EXPECT_TRUE(FileExists(folder + "/other.json"));
  // A folder gets the default file name inside it.
  EXPECT_EQ(RunZorv(home, {"--config", folder, "--version"}).exitCode, 0);
  EXPECT_TRUE(FileExists(folder + "/config.json"));
  // ZORV_CLIENTCONFIG, and --config wins over it.
  EXPECT_EQ(RunZorv(home, {"--version"}, {{"ZORV_CLIENTCONFIG", folder + "/env.json"}}).exitCode,
            0);
  EXPECT_TRUE(FileExists(folder + "/env.json"));
  EXPECT_FALSE(FileExists(home.ConfigFile()));
  // Set but empty: the default location.
  EXPECT_EQ(RunZorv(home, {"--version"}, {{"ZORV_CLIENTCONFIG", ""}}).exitCode, 0);
  EXPECT_TRUE(FileExists(home.ConfigFile()));
  // --config= with nothing after it counts as not given.
  EXPECT_EQ(RunZorv(home, {"--config=", "--version"}).exitCode, 0);
}

TEST(StartupTest, AutocompleteRefusesTheConfigOption) {
  TempHome home;
  const struct {
    std::string action, message;
  } cases[] = {
      {"enable",
       "You cannot use --config when enabling command autocompletion. Just use 'zorv enable "
       "autocomplete SHELL'."},
      {"disable",
       "You cannot use --config when disabling command autocompletion. Just use 'zorv disable "
       "autocomplete SHELL'."},
  };
  for (const auto& c : cases) {
    const RunOutput r =
        RunZorv(home, {"--config", home.Path() + "/other.json", c.action, "autocomplete", "bash"});
    EXPECT_EQ(r.exitCode, 2) << c.action;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
  }
}

TEST(StartupTest, ConfigurationThatCannotBeUsedIsReportedAndKept) {
  struct Case {
    std::string content;
    int exitCode;
  } cases[] = {
      {"", 1},
      {"not json", 1},
      {"[1,2]", 1},
      {R"({"ServerURL": 5})", 1},
      {R"({"Version": "99.0.0"})", 2},
  };
  for (const auto& c : cases) {
    TempHome home;
    WriteFile(home.ConfigFile(), c.content);
    const RunOutput r = RunZorv(home, {"--version"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.content << "\n" << r.err;
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(ReadFile(home.ConfigFile()), c.content) << "file changed";
  }
}

TEST(StartupTest, InvalidStoredSettingFallsBackToItsDefault) {
  TempHome home;
  ASSERT_EQ(RunZorv(home, {"--version"}).exitCode, 0);
  std::string config = ReadFile(home.ConfigFile());
  const std::string from = "\"verbose\": \"default\"";
  config.replace(config.find(from), from.size(), "\"verbose\": \"maybe\"");
  WriteFile(home.ConfigFile(), config);
  const RunOutput r = RunZorv(home, {"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err.find("Support trace"), std::string::npos);
}

TEST(StartupTest, UnwritableCacheFolderIsWarnedAbout) {
  TempHome home;
  const std::string blocker = home.Path() + "/not-a-folder";
  WriteFile(blocker, "x");
  const RunOutput r = RunZorv(home, {"--version"}, {{"XDG_CACHE_HOME", blocker}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("Warning:\n    Cache directory "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("is not writable.\n    This might impact performance and usage of "
                       "command autocompletion.\n"),
            std::string::npos)
      << r.err;
  // A successful JSON run writes nothing at all to the error stream.
  const RunOutput j =
      RunZorv(home, {"--format", "json", "--version"}, {{"XDG_CACHE_HOME", blocker}});
  EXPECT_EQ(j.exitCode, 0);
  EXPECT_EQ(j.err, "");
}

// Without a home folder there is no cache folder to name: the warning says
// that it cannot be found instead of showing an empty path.
TEST(StartupTest, CacheFolderThatCannotBeFoundIsNamedAsSuch) {
  TempHome home;
  const RunOutput r =
      RunZorv(home, {"--version"}, {{"HOME", ""}, {"XDG_CACHE_HOME", ""}, {"XDG_CONFIG_HOME", ""}});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("\nWarning:\n    Could not retrieve cache directory.\n    This might impact "
                       "performance and usage of command autocompletion.\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Cache directory  is"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("ERROR\n"), std::string::npos) << r.err;
}

TEST(StartupTest, VerboseTraceStartsWithTheThreeStartupLines) {
  TempHome home;
  const RunOutput r = RunZorv(home, {"--verbose", "--version", "login", "--password", "s3cret"});
  EXPECT_EQ(r.exitCode, 0);
  const std::regex header(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{6} [a-z_]+\.cpp:\d+: )");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < r.err.size()) {
    const size_t end = r.err.find('\n', start);
    lines.push_back(r.err.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_GE(lines.size(), 8u);
  EXPECT_TRUE(std::regex_search(lines[0], header)) << lines[0];
  EXPECT_NE(lines[0].find("Support trace activated."), std::string::npos);
  EXPECT_NE(lines[1].find("Client version 1.0.0 running with arguments:"), std::string::npos);
  EXPECT_EQ(lines[2], "    --verbose");
  EXPECT_EQ(lines[3], "    --version");
  EXPECT_EQ(lines[4], "    login");
  EXPECT_EQ(lines[5], "    --password");
  EXPECT_EQ(lines[6], "    ***");
  EXPECT_TRUE(
      std::regex_search(lines[7], std::regex("Correlation ID is [0-9a-f]{8}-[0-9a-f]{4}-4")))
      << lines[7];
  EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
}

// Runs zorv with one standard stream (1 or 2) on a pipe whose reader is
// already gone, with the default reaction to a broken pipe; the other stream
// goes to /dev/null. Returns the exit code, or 128 + the signal that ended it.
int runWithBrokenStream(const TempHome& home, const std::vector<std::string>& args, int fd) {
  int broken[2];
  if (pipe(broken) != 0) return -1;
  close(broken[0]);
  std::vector<std::string> argv{ZorvBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envv;
  for (const auto& [name, value] : home.Env()) envv.push_back(name + "=" + value);
  std::vector<char*> a;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  std::vector<char*> e;
  for (auto& s : envv) e.push_back(s.data());
  e.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, fd == 1 ? 2 : 1);
    dup2(broken[1], fd);
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  close(broken[1]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StartupTest, ClosedReaderDoesNotChangeTheExitCode) {
  TempHome home;
  const struct {
    std::vector<std::string> args;
    int fd;
    int exitCode;
  } cases[] = {
      {{"--version"}, 1, 0},
      {{"--foo"}, 2, 1},                   // the invalid-option page
      {{"--verbose", "--version"}, 2, 0},  // the trace, then the closing blank line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runWithBrokenStream(home, c.args, c.fd), c.exitCode)
        << c.args[0] << " with stream " << c.fd;
  }
}

// The theme is chosen once the configuration is loaded, so the pages shown
// after that (here the page of the action word help) follow it.
TEST(StartupTest, ThemeFollowsTestThemeAndNoColor) {
  TempHome home;
  auto env = [&](std::map<std::string, std::string> extra) {
    extra["TERM"] = "xterm-256color";
    return home.Env(extra);
  };
  {
    PtySession s(ZorvBinary(), {"help"}, env({}));
    EXPECT_GE(s.Wait(), 0);
    EXPECT_NE(s.Output().find("\x1b["), std::string::npos) << s.Output();
  }
  {
    PtySession s(ZorvBinary(), {"help"}, env({{"NO_COLOR", "1"}}));
    EXPECT_GE(s.Wait(), 0);
    EXPECT_EQ(s.Output().find("\x1b["), std::string::npos) << s.Output();
  }
  {
    PtySession s(ZorvBinary(), {"help"}, env({{"NO_COLOR", "1"}, {"ZORV_USE_TEST_THEME", "true"}}));
    EXPECT_GE(s.Wait(), 0);
    EXPECT_NE(s.Output().find("</"), std::string::npos) << s.Output();
  }
}

}  // namespace
}  // namespace zorv::e2e
