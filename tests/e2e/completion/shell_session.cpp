#include "shell_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <thread>

namespace zorv::e2e::completion {
namespace {

std::vector<std::string> screenLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

TmuxShell::TmuxShell(const std::string& socketDir, const std::vector<std::string>& command,
                     const std::map<std::string, std::string>& env, int columns, int rows)
    : socket_(socketDir + "/tmux.sock"), env_(env) {
  std::vector<std::string> args{"new-session",           "-d", "-x",
                                std::to_string(columns), "-y", std::to_string(rows)};
  args.insert(args.end(), command.begin(), command.end());
  tmux(args);
}

TmuxShell::~TmuxShell() { tmux({"kill-server"}); }

std::vector<std::string> TmuxShell::tmux(std::vector<std::string> args) const {
  std::vector<std::string> full{"-S", socket_, "-f", "/dev/null"};
  full.insert(full.end(), args.begin(), args.end());
  const RunOutput r =
      RunProgram("/usr/bin/tmux", full, env_, std::nullopt, std::chrono::seconds(20));
  return screenLines(r.out);
}

void TmuxShell::Type(const std::string& text) { tmux({"send-keys", "-l", "--", text}); }

void TmuxShell::Press(const std::string& key) { tmux({"send-keys", key}); }

std::vector<std::string> TmuxShell::Screen() const { return tmux({"capture-pane", "-p"}); }

bool TmuxShell::WaitFor(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& line : Screen()) {
      if (line.find(text) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return false;
}

void TmuxShell::Settle() const {
  std::vector<std::string> before = Screen();
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> now = Screen();
    if (now == before) return;
    before = std::move(now);
  }
}

std::string TmuxShell::Dump() const {
  std::string out;
  for (const std::string& line : Screen()) out += line + "\n";
  return out;
}

CompletionHome::CompletionHome(const Sandbox& sandbox) : serverURL_(sandbox.URL()) {
  const std::string bin = home_.Path() + "/bin";
  ::mkdir(bin.c_str(), 0755);
  [[maybe_unused]] const int linked = ::symlink(ZorvBinary().c_str(), (bin + "/zorv").c_str());
  // The first completion request downloads the catalogue into the cache.
  Zorv({"--autocomplete=ac:1:bash:"});
}

std::map<std::string, std::string> CompletionHome::Env(
    const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> all{
      {"PATH", home_.Path() + "/bin:/usr/local/bin:/usr/bin:/bin"},
      {"ZORV_DEFAULTSERVER", serverURL_},
      {"TERM", "xterm"},
  };
  for (const auto& [k, v] : extra) all[k] = v;
  return home_.Env(all);
}

RunOutput CompletionHome::Zorv(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& extra,
                               const std::optional<std::string>& input) const {
  return RunProgram(ZorvBinary(), args, Env(extra), input);
}

}  // namespace zorv::e2e::completion
