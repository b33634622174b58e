#include <cerrno>

#include "platform/streams.h"

namespace zorv::platform {

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const std::ptrdiff_t n = WriteSome(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace zorv::platform
