#pragma once

#include <csetjmp>
#include <csignal>

// Getting back from a library that aborts.
namespace zorv::platform {

// A place to jump back to from a signal handler: sigsetjmp / siglongjmp
// where they exist (the signal mask is restored with the jump), setjmp /
// longjmp on Windows. Set it in the frame that stays alive:
//   platform::JumpBuffer jump;
//   if (ZORV_SET_JUMP(jump) != 0) { /* came back */ }
#if defined(_WIN32)
using JumpBuffer = std::jmp_buf;
#define ZORV_SET_JUMP(buffer) setjmp(buffer)
#else
using JumpBuffer = sigjmp_buf;
#define ZORV_SET_JUMP(buffer) sigsetjmp(buffer, 1)
#endif

// Jumps back to where ZORV_SET_JUMP set buffer, which then gives value.
[[noreturn]] void JumpBack(JumpBuffer& buffer, int value);

// Calls handler on abort() (SIGABRT) while the object lives; the previous
// handling comes back with its end.
class AbortHandlerScope {
 public:
  explicit AbortHandlerScope(void (*handler)(int));
  ~AbortHandlerScope();
  AbortHandlerScope(const AbortHandlerScope&) = delete;
  AbortHandlerScope& operator=(const AbortHandlerScope&) = delete;

 private:
  // The previous handling, in the system's form.
  alignas(8) unsigned char saved_[256] = {};
};

}  // namespace zorv::platform
