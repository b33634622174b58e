#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

// A real interactive shell in a tmux pane, typed at and read from like a
// user's terminal.
namespace zorv::e2e {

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
  // Types the line, presses TAB `tabs` times (waiting for the screen to
  // settle after each) and returns the screen.
  std::vector<std::string> Complete(const std::string& line, int tabs = 1);
  // Drops what is typed on the line (Ctrl+C) and waits for the screen.
  void ClearLine();
  // The screen as one text, for failure messages.
  std::string Dump() const;

 private:
  std::vector<std::string> tmux(std::vector<std::string> args) const;
  std::string socket_;
  std::map<std::string, std::string> env_;
};

// Whether some line of the screen contains text.
bool HasLineWith(const std::vector<std::string>& screen, const std::string& text);

}  // namespace zorv::e2e
