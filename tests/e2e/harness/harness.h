#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Shared helpers of the end-to-end tests: a temporary home, running the real
// zorv binary, driving it through a pseudo-terminal, and the sandbox server
// as a child process.
namespace zorv::e2e {

// Whether the tests, and so the zorv binary of the same build, are built with
// AddressSanitizer: its shadow memory and allocator change what address-space
// and memory limits do to a run.
#if defined(__SANITIZE_ADDRESS__)
#define ZORV_E2E_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORV_E2E_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ZORV_E2E_ADDRESS_SANITIZER
inline constexpr bool kBuiltWithAddressSanitizer = true;
#else
inline constexpr bool kBuiltWithAddressSanitizer = false;
#endif

// Paths of the built binaries.
std::string ZorvBinary();
std::string SandboxBinary();
std::string SourceDir();

// A temporary folder used as HOME with XDG_CONFIG_HOME and XDG_CACHE_HOME
// inside it; removed again on destruction.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Path() const { return path_; }
  std::string ConfigHome() const { return path_ + "/config"; }
  std::string CacheHome() const { return path_ + "/cache"; }
  // The default configuration file location for this home.
  std::string ConfigFile() const { return ConfigHome() + "/Ostrel/zorv/config.json"; }
  // Environment for a child: HOME, XDG_*, PATH, no colour; plus `extra`
  // (an empty value removes a variable).
  std::map<std::string, std::string> Env(
      const std::map<std::string, std::string>& extra = {}) const;

 private:
  std::string path_;
};

struct RunOutput {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program with exactly the given environment and standard input;
// stdin is closed when `input` is absent.
RunOutput RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env,
                     const std::optional<std::string>& input = std::nullopt,
                     std::chrono::seconds timeout = std::chrono::seconds(60));

// Runs zorv in the given home.
RunOutput RunZorv(const TempHome& home, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extraEnv = {},
                  const std::optional<std::string>& input = std::nullopt);

// A program running on a pseudo-terminal (80x24 unless given). The child
// starts as an interactive shell starts a foreground job: SIGINT, SIGQUIT,
// SIGTERM and SIGHUP take their usual effect whatever the test runner ignored
// or blocked, and no signal leaves a core file behind (unless
// Options::coreFolder asks for one).
class PtySession {
 public:
  struct Options {
    int columns = 80;
    int rows = 24;
    // Keeps the terminal open after the program ends, so that its settings
    // can be compared before and after (SettingsBefore, SettingsNow).
    bool keepTerminal = false;
    // When set, standard output goes to this file instead, as with
    // `program ... > FILE`.
    std::string stdoutFile;
    // When set, the program runs in this folder with the core file limit as
    // high as the test's own hard limit allows, so that a signal that dumps
    // core leaves a core file there (where the system writes plain core
    // files into the working folder). Otherwise no core file is written.
    std::string coreFolder;
  };
  PtySession(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env, const Options& options);
  PtySession(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env, int columns = 80, int rows = 24)
      : PtySession(program, args, env, Options{columns, rows, false, {}, {}}) {}
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Waits until the screen output so far contains `text` (at or after
  // `from`); false on timeout or when the program ended first.
  bool Expect(const std::string& text, size_t from, std::chrono::milliseconds timeout);
  bool Expect(const std::string& text,
              std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return Expect(text, 0, timeout);
  }
  void Send(const std::string& keys);
  // Sends `signal` to the program (nothing once it has ended).
  void Signal(int signal);
  // Waits until the program has put its terminal in raw mode (no line editing,
  // no signal keys), as the line editor does right after its prompt; keys sent
  // before that reach the terminal driver instead. False on timeout.
  bool WaitForRawMode(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until the program's terminal neither echoes nor edits lines, as
  // for a hidden answer, whether or not the signal keys are still on (a
  // console host on the terminal keeps them). False on timeout.
  bool WaitForHiddenInput(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits for the program to end; returns its exit code, or 128 + the signal
  // that ended it (-1 on timeout).
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Everything the program wrote to the terminal so far.
  const std::string& Output() const { return output_; }

  // `stty -a` of a kept terminal: as it was before the program started, and
  // now.
  const std::string& SettingsBefore() const { return settingsBefore_; }
  std::string SettingsNow() const;

 private:
  void readAvailable(int timeoutMs);
  // Notes the program's end if it has ended; true then.
  bool reaped();
  int fd_ = -1;
  int slave_ = -1;  // open only with keepTerminal
  std::string slaveName_;
  int pid_ = -1;
  int exitCode_ = -1;
  bool exited_ = false;
  std::string output_;
  std::string settingsBefore_;
};

// `stty -a` of the terminal at `path`.
std::string Stty(const std::string& path);

// The zorv-sandbox binary as a child process on a free loopback port.
class Sandbox {
 public:
  struct Options {
    bool tls = false;
    bool testControls = true;
    std::string seed;  // empty: the shipped seed
    std::vector<std::string> extraArgs;
  };
  explicit Sandbox(const Options& options);
  Sandbox() : Sandbox(Options{}) {}
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  bool Started() const { return !url_.empty(); }
  const std::string& URL() const { return url_; }
  // The CA certificate file of a TLS sandbox (empty without TLS).
  const std::string& CAFile() const { return caFile_; }
  // Everything the sandbox printed on its first lines (for diagnostics).
  const std::string& Banner() const { return banner_; }

 private:
  int pid_ = -1;
  std::string url_;
  std::string caFile_;
  std::string banner_;
  std::string stateDir_;
};

// Plain HTTP(S) requests for talking to the sandbox's test controls.
struct HttpResponse {
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // lower-case names
};
HttpResponse HttpRequest(const std::string& method, const std::string& url,
                         const std::string& body = "",
                         const std::map<std::string, std::string>& headers = {},
                         const std::string& caFile = "");

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);

}  // namespace zorv::e2e
