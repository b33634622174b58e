#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

// What zorv has changed on the terminal, so that a terminating signal
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT) never leaves it changed: the handler
// undoes every registered change, newest first (console modes restored,
// then the registered texts written), and then ends the process as the
// signal does. Registering and the handler are async-signal-safe; the
// handlers are installed at the first registration, and a signal that was
// ignored when the program started stays ignored.
//
// The console mode calls of console.h register themselves: every raw-mode
// or hidden-input reader that uses EnableRawMode / EnableHiddenInputMode
// with restoreConsoleMode is covered without doing anything more.
namespace zorv::input {

// One change of the terminal and how to undo it.
struct TerminalChange {
  // The console whose mode is put back to `mode`; -1 for none.
  int consoleFd = -1;
  platform::ConsoleMode mode{};
  // Where the texts are written; -1 for nowhere.
  int outputFd = -1;
  // Written on every terminating signal, after the modes are back: a line
  // end behind a prompt, the erasing of a status line. Cut to 1 KiB.
  std::string onSignal;
  // Written in addition on an interrupt (SIGINT), after `onSignal`.
  std::string onInterrupt;
};

// Registers a change while it lives. Changes are nested: the newest is
// undone first. At most 8 are held at once; more are not registered.
class TerminalChangeScope {
 public:
  explicit TerminalChangeScope(const TerminalChange& change);
  ~TerminalChangeScope();
  TerminalChangeScope(const TerminalChangeScope&) = delete;
  TerminalChangeScope& operator=(const TerminalChangeScope&) = delete;

 private:
  int slot_;
};

// The same without a scope: the slot to hand to UnregisterTerminalChange,
// -1 when all slots are taken.
int RegisterTerminalChange(const TerminalChange& change);
void UnregisterTerminalChange(int slot);
// Unregisters the newest change of the console's mode on `consoleFd`.
void UnregisterConsoleModeChange(int consoleFd);

// Undoes every registered change and ends the process by the signal, as a
// terminating signal arriving now would (for signal keys read as bytes).
[[noreturn]] void EndBySignal(int signal);

// The terminal descriptor on which a line end behind a prompt belongs: the
// stream prompts are written to when it is a terminal, else -1.
int PromptTerminalFd();

// A line end for the terminal the prompts are written to, on every
// terminating signal while the scope lives: for waiting in front of the
// user (a browser sign-in) where an interrupt must not leave the shell's
// prompt behind the echoed "^C".
class LineEndOnSignal {
 public:
  LineEndOnSignal();

 private:
  TerminalChangeScope scope_;
};

}  // namespace zorv::input
