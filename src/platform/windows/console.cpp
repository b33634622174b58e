#include "platform/console.h"

#include <io.h>

#include <cstring>

#include "platform/windows/wide.h"

namespace zorv::platform {
namespace {

// What a Windows console mode holds: the input mode of the console at fd
// and the output mode of the console screen.
struct Modes {
  DWORD input = 0;
  DWORD output = 0;
  bool hasOutput = false;
};

HANDLE handleOf(int fd) { return windows::HandleOfFd(fd); }

Modes modesOf(const ConsoleMode& mode) {
  Modes m;
  std::memcpy(&m, mode.data, sizeof m);
  return m;
}

ConsoleMode modeOf(int fd, const Modes& m) {
  ConsoleMode mode;
  mode.fd = fd;
  std::memcpy(mode.data, &m, sizeof m);
  return mode;
}

HANDLE screen() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

}  // namespace

int SuspendSignal() { return 0; }

std::optional<ConsoleMode> ReadConsoleMode(int fd) {
  Modes m;
  if (!::GetConsoleMode(handleOf(fd), &m.input)) return std::nullopt;
  m.hasOutput = ::GetConsoleMode(screen(), &m.output) != 0;
  return modeOf(fd, m);
}

std::error_code ApplyConsoleMode(const ConsoleMode& mode) {
  const Modes m = modesOf(mode);
  if (!::SetConsoleMode(handleOf(mode.fd), m.input)) return windows::LastError();
  if (m.hasOutput) ::SetConsoleMode(screen(), m.output);
  return {};
}

ConsoleMode RawModeOf(const ConsoleMode& saved) {
  Modes m = modesOf(saved);
  m.input &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  // Arrow and other special keys arrive as the escape sequences a POSIX
  // terminal sends.
  m.input |= ENABLE_VIRTUAL_TERMINAL_INPUT;
  if (m.hasOutput) m.output |= ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  return modeOf(saved.fd, m);
}

ConsoleMode HiddenInputModeOf(const ConsoleMode& saved) {
  Modes m = modesOf(saved);
  m.input &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  return modeOf(saved.fd, m);
}

// Ctrl+C is the interrupt when the console processed it; Ctrl+Break never
// arrives as a key.
std::optional<int> SignalOfKey(const ConsoleMode& saved, unsigned char byte) {
  if ((modesOf(saved).input & ENABLE_PROCESSED_INPUT) != 0 && byte == 0x03) {
    return kSignalInterrupt;
  }
  return std::nullopt;
}

bool TerminalSize(int fd, std::size_t& columns, std::size_t& rows) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(handleOf(fd), &info)) return false;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (width <= 0 || height <= 0) return false;
  columns = static_cast<std::size_t>(width);
  rows = static_cast<std::size_t>(height);
  return true;
}

}  // namespace zorv::platform
