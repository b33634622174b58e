#include "platform/streams.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace zorv::platform {

std::ptrdiff_t WriteSome(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

std::ptrdiff_t ReadSome(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

int TerminalColumns(int fd) {
  struct winsize ws {};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return 0;
  return static_cast<int>(ws.ws_col);
}

std::optional<std::string> ImpliedTerminalType() { return std::nullopt; }

void PrepareConsole() {}

}  // namespace zorv::platform
