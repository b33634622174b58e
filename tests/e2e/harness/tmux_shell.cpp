#include "tmux_shell.h"

#include <sstream>
#include <thread>

#include "harness.h"

namespace zorv::e2e {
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

std::vector<std::string> TmuxShell::Complete(const std::string& line, int tabs) {
  Type(line);
  for (int i = 0; i < tabs; ++i) {
    Press("Tab");
    Settle();
  }
  return Screen();
}

void TmuxShell::ClearLine() {
  Press("C-c");
  Settle();
}

std::string TmuxShell::Dump() const {
  std::string out;
  for (const std::string& line : Screen()) out += line + "\n";
  return out;
}

bool HasLineWith(const std::vector<std::string>& screen, const std::string& text) {
  for (const std::string& line : screen) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace zorv::e2e
