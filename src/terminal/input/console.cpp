#include "terminal/input/console.h"

#include <cerrno>
#include <cstring>

#include "platform/console.h"
#include "platform/signals.h"
#include "platform/streams.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "terminal/console/console.h"
#include "terminal/input/scanner.h"
#include "terminal/input/terminal_state.h"

namespace zorv::input {

namespace {

std::optional<std::string> applyMode(const platform::ConsoleMode& mode) {
  if (const std::error_code ec = platform::ApplyConsoleMode(mode)) return ec.message();
  return std::nullopt;
}

// Registered before the mode changes, so that a signal in between finds
// the saved mode.
std::optional<std::string> changeMode(const ConsoleMode& saved, const platform::ConsoleMode& mode) {
  TerminalChange change;
  change.consoleFd = saved.fd;
  change.mode = saved;
  change.outputFd = PromptTerminalFd();
  change.onSignal = "\r\n";
  RegisterTerminalChange(change);
  return applyMode(mode);
}

}  // namespace

void HoldInterrupts() { platform::HoldInterrupt(); }

bool ReleaseInterrupts(bool takePending) { return platform::ReleaseInterrupt(takePending); }

int StdInFd() { return console::Current().In(); }
int StdOutFd() { return console::Current().Out(); }
int StdErrFd() { return console::Current().Err(); }
int PromptFd() { return options::RunOptions.Format == "json" ? StdErrFd() : StdOutFd(); }

void WriteAll(int fd, std::string_view bytes) { platform::WriteAll(fd, bytes); }

std::optional<ConsoleMode> checkAndgetTerminalHandleForInput() {
  return platform::ReadConsoleMode(StdInFd());
}

std::optional<std::string> EnableRawMode(const ConsoleMode& saved) {
  return changeMode(saved, platform::RawModeOf(saved));
}

std::optional<std::string> EnableHiddenInputMode(const ConsoleMode& saved) {
  return changeMode(saved, platform::HiddenInputModeOf(saved));
}

void restoreConsoleMode(const ConsoleMode& saved) {
  if (std::optional<std::string> error = applyMode(saved)) {
    logger::Logf(localize::InputErrorRestoreConsoleModeFailed, *error);
  }
  UnregisterConsoleModeChange(saved.fd);
}

}  // namespace zorv::input
