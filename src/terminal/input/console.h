#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

// Terminal access of the input package: which descriptors stand for standard
// input and output (those of the console bound now, console::Current), whether standard input is an
// interactive console, and switching its mode for one read.
namespace zorv::input {

int StdInFd();
int StdOutFd();
int StdErrFd();
// Where prompts and the echo of what is typed go: standard output, or the
// error stream when the JSON format was asked for, so that standard output
// holds nothing but the JSON document.
int PromptFd();

// Writes all bytes to a descriptor; a failure is ignored (nothing sensible
// can be done about a broken console).
void WriteAll(int fd, std::string_view bytes);

// A console's mode as it was before it was changed (its descriptor and the
// system's mode).
using ConsoleMode = platform::ConsoleMode;

// Standard input's console mode, or nullopt when standard input is no
// interactive console (its mode cannot be read).
std::optional<ConsoleMode> checkAndgetTerminalHandleForInput();

// Switches the console to raw mode: bytes arrive one by one without echo,
// line editing or signal keys. The error text of the system on failure.
// Until restoreConsoleMode, a terminating signal puts the saved mode back
// and ends the line behind the prompt before the process ends
// (terminal_state.h).
std::optional<std::string> EnableRawMode(const ConsoleMode& saved);

// Switches echo and line input off and leaves the rest as it is; guarded
// against signals like raw mode.
std::optional<std::string> EnableHiddenInputMode(const ConsoleMode& saved);

// Puts the console back into its saved mode; a failure is only traced.
void restoreConsoleMode(const ConsoleMode& saved);

// Bytes the console's line editor read after the end of its last line (typed
// ahead or pasted with it): the start of the answer to the next question.
// The hidden-input reader takes them (the bytes are moved out, not copied)
// and gives back what follows its own line.
std::string TakeTypedAhead();
void GiveBackTypedAhead(std::string bytes);

// An interrupt key pressed between the moment a prompt is shown and the
// moment its reader has the console in raw mode would end the process
// instead of cancelling the question. So the prompt holds interrupts back
// (HoldInterrupts) and the reader lets them through once it reads bytes
// itself (ReleaseInterrupts): with `takePending` an interrupt that came
// meanwhile is taken and reported (the reader treats it as the key),
// otherwise it is delivered as it is. Releasing when nothing is held does
// nothing and reports false.
void HoldInterrupts();
bool ReleaseInterrupts(bool takePending);

// Restores the saved mode when it goes out of scope.
class ConsoleModeGuard {
 public:
  explicit ConsoleModeGuard(ConsoleMode saved) : saved_(saved) {}
  ~ConsoleModeGuard() { restoreConsoleMode(saved_); }
  ConsoleModeGuard(const ConsoleModeGuard&) = delete;
  ConsoleModeGuard& operator=(const ConsoleModeGuard&) = delete;

 private:
  ConsoleMode saved_;
};

}  // namespace zorv::input
