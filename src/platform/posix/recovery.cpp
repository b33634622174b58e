#include "platform/recovery.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace zorv::platform {

static_assert(sizeof(struct sigaction) <= 256, "the saved action fits");

void JumpBack(JumpBuffer& buffer, int value) { siglongjmp(buffer, value); }

AbortHandlerScope::AbortHandlerScope(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  sigaction(SIGABRT, &action, &previous);
  std::memcpy(saved_, &previous, sizeof previous);
}

AbortHandlerScope::~AbortHandlerScope() {
  struct sigaction previous {};
  std::memcpy(&previous, saved_, sizeof previous);
  sigaction(SIGABRT, &previous, nullptr);
}

}  // namespace zorv::platform
