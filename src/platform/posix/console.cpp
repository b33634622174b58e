#include "platform/console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorv::platform {
namespace {

static_assert(sizeof(termios) <= sizeof(ConsoleMode::data), "a termios fits");
static_assert(kSignalInterrupt == SIGINT && kSignalQuit == SIGQUIT, "the signal numbers");

termios termiosOf(const ConsoleMode& mode) {
  termios t{};
  std::memcpy(&t, mode.data, sizeof t);
  return t;
}

ConsoleMode modeOf(int fd, const termios& t) {
  ConsoleMode mode;
  mode.fd = fd;
  std::memcpy(mode.data, &t, sizeof t);
  return mode;
}

}  // namespace

int SuspendSignal() { return SIGTSTP; }

std::optional<ConsoleMode> ReadConsoleMode(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return std::nullopt;
  return modeOf(fd, t);
}

std::error_code ApplyConsoleMode(const ConsoleMode& mode) {
  termios t{};
  std::memcpy(&t, mode.data, sizeof t);
  if (::tcsetattr(mode.fd, TCSANOW, &t) != 0) return {errno, std::generic_category()};
  return {};
}

ConsoleMode RawModeOf(const ConsoleMode& saved) {
  termios raw = termiosOf(saved);
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return modeOf(saved.fd, raw);
}

ConsoleMode HiddenInputModeOf(const ConsoleMode& saved) {
  termios hidden = termiosOf(saved);
  // Signal keys are read as bytes too, so that the reader can restore the
  // echo before an interrupt ends the process.
  hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG);
  hidden.c_cc[VMIN] = 1;
  hidden.c_cc[VTIME] = 0;
  return modeOf(saved.fd, hidden);
}

std::optional<int> SignalOfKey(const ConsoleMode& saved, unsigned char byte) {
  const termios t = termiosOf(saved);
  if ((t.c_lflag & ISIG) == 0 || byte == _POSIX_VDISABLE) return std::nullopt;
  if (byte == t.c_cc[VINTR]) return SIGINT;
  if (byte == t.c_cc[VQUIT]) return SIGQUIT;
  if (byte == t.c_cc[VSUSP]) return SIGTSTP;
  return std::nullopt;
}

bool TerminalSize(int fd, std::size_t& columns, std::size_t& rows) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

}  // namespace zorv::platform
