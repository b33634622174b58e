#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

// Helpers of the completion tests: a real interactive shell in a tmux pane,
// typed at and read from like a user's terminal, and a home prepared for
// completion (zorv on the PATH, a cached catalogue).
namespace zorv::e2e::completion {

// An interactive shell in a detached tmux session of its own server.
class TmuxShell {
 public:
  // Starts `command` (the shell and its arguments) with exactly env in a
  // pane of columns x rows.
  TmuxShell(const std::string& socketDir, const std::vector<std::string>& command,
            const std::map<std::string, std::string>& env, int columns = 160, int rows = 50);
  ~TmuxShell();
  TmuxShell(const TmuxShell&) = delete;
  TmuxShell& operator=(const TmuxShell&) = delete;

  // Types text literally.
  void Type(const std::string& text);
  // Presses a key by its tmux name ("Tab", "C-c", "Enter").
  void Press(const std::string& key);
  // The visible pane, lines without trailing blanks, empty lines dropped.
  std::vector<std::string> Screen() const;
  // Waits until some line of the screen contains text; false on timeout.
  bool WaitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until the screen stays the same for a moment.
  void Settle() const;
  // The screen as one text, for failure messages.
  std::string Dump() const;

 private:
  std::vector<std::string> tmux(std::vector<std::string> args) const;
  std::string socket_;
  std::map<std::string, std::string> env_;
};

// A temporary home in which `zorv` is on the PATH (bin/ of the home), the
// sandbox is the default server and its catalogue is cached.
class CompletionHome {
 public:
  explicit CompletionHome(const Sandbox& sandbox);
  const TempHome& Home() const { return home_; }
  const std::string& Path() const { return home_.Path(); }
  // The environment of a shell or a zorv run in this home.
  std::map<std::string, std::string> Env(
      const std::map<std::string, std::string>& extra = {}) const;
  // Runs zorv with this home's environment.
  RunOutput Zorv(const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& extra = {},
                 const std::optional<std::string>& input = std::nullopt) const;

 private:
  TempHome home_;
  std::string serverURL_;
};

}  // namespace zorv::e2e::completion
