#include "terminal/input/console.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "terminal/input/scanner.h"
#include "terminal/input/terminal_state.h"

namespace zorv::input {

namespace {

struct StdReadWriter {
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  int err = STDERR_FILENO;
};

StdReadWriter& stdReadWriter() {
  static StdReadWriter streams;
  return streams;
}

std::optional<std::string> applyMode(int fd, const termios& mode) {
  if (tcsetattr(fd, TCSANOW, &mode) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

// Registered before the mode changes, so that a signal in between finds
// the saved mode.
std::optional<std::string> changeMode(const ConsoleMode& saved, const termios& mode) {
  TerminalChange change;
  change.consoleFd = saved.fd;
  change.mode = saved.mode;
  change.outputFd = PromptTerminalFd();
  change.onSignal = "\r\n";
  RegisterTerminalChange(change);
  return applyMode(saved.fd, mode);
}

struct InterruptHold {
  bool held = false;
  sigset_t previous{};
};

InterruptHold& interruptHold() {
  static InterruptHold hold;
  return hold;
}

sigset_t interruptOnly() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void HoldInterrupts() {
  InterruptHold& hold = interruptHold();
  if (hold.held) return;
  const sigset_t interrupt = interruptOnly();
  hold.held = sigprocmask(SIG_BLOCK, &interrupt, &hold.previous) == 0;
}

bool ReleaseInterrupts(bool takePending) {
  InterruptHold& hold = interruptHold();
  if (!hold.held) return false;
  bool taken = false;
  sigset_t pending;
  if (takePending && sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1 &&
      sigismember(&hold.previous, SIGINT) == 0) {
    const sigset_t interrupt = interruptOnly();
    const timespec now{0, 0};
    taken = sigtimedwait(&interrupt, nullptr, &now) == SIGINT;
  }
  sigprocmask(SIG_SETMASK, &hold.previous, nullptr);
  hold.held = false;
  return taken;
}

int StdInFd() { return stdReadWriter().in; }
int StdOutFd() { return stdReadWriter().out; }
int StdErrFd() { return stdReadWriter().err; }
int PromptFd() { return options::RunOptions.Format == "json" ? StdErrFd() : StdOutFd(); }

void SetStdReadWriterForTest(int in, int out, int err) {
  stdReadWriter() = {in, out, err};
  resetStdinSource();
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::optional<ConsoleMode> checkAndgetTerminalHandleForInput() {
  ConsoleMode console;
  console.fd = StdInFd();
  if (tcgetattr(console.fd, &console.mode) != 0) return std::nullopt;
  return console;
}

std::optional<std::string> enableRawMode(const ConsoleMode& saved) {
  termios raw = saved.mode;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return changeMode(saved, raw);
}

std::optional<std::string> enableHiddenInputMode(const ConsoleMode& saved) {
  termios hidden = saved.mode;
  // Signal keys are read as bytes too, so that the reader can restore the
  // echo before an interrupt ends the process.
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG);
  hidden.c_cc[VMIN] = 1;
  hidden.c_cc[VTIME] = 0;
  return changeMode(saved, hidden);
}

void restoreConsoleMode(const ConsoleMode& saved) {
  if (std::optional<std::string> error = applyMode(saved.fd, saved.mode)) {
    logger::Logf(localize::InputErrorRestoreConsoleModeFailed, *error);
  }
  UnregisterConsoleModeChange(saved.fd);
}

}  // namespace zorv::input
