#include "platform/streams.h"

#include <io.h>

#include <climits>

#include "platform/windows/console_input.h"
#include "platform/windows/wide.h"

namespace zorv::platform {

std::ptrdiff_t WriteSome(int fd, const char* data, std::size_t size) {
  const unsigned part = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  return ::_write(fd, data, part);
}

namespace {

HANDLE handleOf(int fd) { return windows::HandleOfFd(fd); }

bool& virtualTerminal() {
  static bool enabled = false;
  return enabled;
}

}  // namespace

// A console's input is read as UTF-16 and handed out as UTF-8
// (console_input.h); files and pipes as the bytes they hold.
std::ptrdiff_t ReadSome(int fd, void* buffer, std::size_t size) {
  if (const HANDLE handle = handleOf(fd); windows::IsConsoleInput(handle)) {
    return windows::ReadConsoleUtf8(handle, buffer, size);
  }
  const unsigned part = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  return ::_read(fd, buffer, part);
}

// A console (not a file or pipe, not the NUL device, which _isatty also
// counts) is what has a console mode.
bool IsTerminal(int fd) {
  const HANDLE handle = handleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

int TerminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(handleOf(fd), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

std::optional<std::string> ImpliedTerminalType() {
  if (virtualTerminal()) return std::string("xterm-256color");
  return std::nullopt;
}

void PrepareConsole() {
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
  bool enabled = true;
  for (int fd : {kStdout, kStderr}) {
    const HANDLE h = handleOf(fd);
    DWORD mode = 0;
    if (!::GetConsoleMode(h, &mode)) continue;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
        !::SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      enabled = false;
    }
  }
  virtualTerminal() = enabled;
}

}  // namespace zorv::platform
