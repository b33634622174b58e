#include "platform/random.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/handle.h"

#if defined(ZORV_HAVE_GETRANDOM)
#include <sys/random.h>
#endif

namespace zorv::platform {
namespace {

// Where neither getrandom nor arc4random_buf exists.
[[maybe_unused]] bool fillFromDevice(unsigned char* b, std::size_t size) {
  UniqueFd fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd.Get(), b + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool FillRandom(void* buffer, std::size_t size) {
  auto* b = static_cast<unsigned char*>(buffer);
#if defined(ZORV_HAVE_GETRANDOM)
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::getrandom(b + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
#elif defined(ZORV_HAVE_ARC4RANDOM_BUF)
  ::arc4random_buf(b, size);
  return true;
#else
  return fillFromDevice(b, size);
#endif
}

}  // namespace zorv::platform
