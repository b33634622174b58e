#include "platform/recovery.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace zorv::platform {

void JumpBack(JumpBuffer& buffer, int value) { std::longjmp(buffer, value); }

using Handler = void (*)(int);

AbortHandlerScope::AbortHandlerScope(void (*handler)(int)) {
  const Handler previous = std::signal(SIGABRT, handler);
  std::memcpy(saved_, &previous, sizeof previous);
}

AbortHandlerScope::~AbortHandlerScope() {
  Handler previous = nullptr;
  std::memcpy(&previous, saved_, sizeof previous);
  std::signal(SIGABRT, previous);
}

}  // namespace zorv::platform
