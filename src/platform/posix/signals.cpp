#include "platform/signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <new>

#include "platform/process.h"

namespace zorv::platform {
namespace {

static_assert(kSignalHangup == SIGHUP && kSignalInterrupt == SIGINT && kSignalQuit == SIGQUIT &&
                  kSignalTerminate == SIGTERM,
              "the signal numbers");

constexpr std::array<int, 4> kTerminating = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

std::atomic<bool> handlerInstalled{false};
pid_t owner = 0;  // the process that installed the handler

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

// The catcher's pipe and what it caught.
int catcherPipe[2] = {-1, -1};
volatile std::sig_atomic_t caughtSignal = 0;

void onCaught(int signal) {
  const int saved = errno;
  caughtSignal = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(catcherPipe[1], &byte, 1);
  errno = saved;
}

struct CatcherState {
  std::array<struct sigaction, kTerminating.size()> previous{};
};
static_assert(sizeof(CatcherState) <= 1024, "the saved actions fit");

}  // namespace

std::span<const int> TerminatingSignals() { return kTerminating; }

void InstallTerminationHandler(void (*handler)(int)) {
  if (handlerInstalled.exchange(true)) return;
  owner = ::getpid();
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  for (int signal : kTerminating) sigaddset(&action.sa_mask, signal);
  for (int signal : kTerminating) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    // A signal ignored by whoever started zorv (nohup, a background job)
    // stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

// The handler was installed with SA_RESETHAND: the signal's own action is
// the default again, and raising it here ends the process once the handler
// returns (it is blocked until then).
void EndAfterHandler(int signal) { ::raise(signal); }

bool IsHandlerProcess() { return ::getpid() == owner; }

void EndProcessBySignal(int signal, void (*undo)(int)) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int s : kTerminating) sigaddset(&blocked, s);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  undo(signal);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  ::raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + signal);
}

void HoldInterrupt() {
  InterruptHold& hold = interruptHold();
  if (hold.held) return;
  const sigset_t interrupt = interruptOnly();
  hold.held = sigprocmask(SIG_BLOCK, &interrupt, &hold.previous) == 0;
}

bool ReleaseInterrupt(bool takePending) {
  InterruptHold& hold = interruptHold();
  if (!hold.held) return false;
  bool taken = false;
  sigset_t pending;
  if (takePending && sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1 &&
      sigismember(&hold.previous, SIGINT) == 0) {
    const sigset_t interrupt = interruptOnly();
#if defined(__APPLE__)
    // No sigtimedwait: a pending signal that is blocked is taken by
    // sigwait at once.
    int got = 0;
    taken = sigwait(&interrupt, &got) == 0 && got == SIGINT;
#else
    const timespec now{0, 0};
    taken = sigtimedwait(&interrupt, nullptr, &now) == SIGINT;
#endif
  }
  sigprocmask(SIG_SETMASK, &hold.previous, nullptr);
  hold.held = false;
  return taken;
}

SignalCatcher::SignalCatcher() {
  if (MakePipe(catcherPipe)) return;
  caughtSignal = 0;
  auto* state = new (saved_) CatcherState();
  struct sigaction action {};
  action.sa_handler = onCaught;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kTerminating.size(); ++i) {
    sigaction(kTerminating[i], &action, &state->previous[i]);
  }
  active_ = true;
}

SignalCatcher::~SignalCatcher() {
  if (!active_) return;
  auto* state = reinterpret_cast<CatcherState*>(saved_);
  for (size_t i = 0; i < kTerminating.size(); ++i) {
    sigaction(kTerminating[i], &state->previous[i], nullptr);
  }
  ::close(catcherPipe[0]);
  ::close(catcherPipe[1]);
  catcherPipe[0] = catcherPipe[1] = -1;
}

SignalCatcher::Wait SignalCatcher::WaitForInput(int fd) {
  for (;;) {
    std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {active_ ? catcherPipe[0] : -1, POLLIN, 0}}};
    const int ready = ::poll(fds.data(), active_ ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) {
      if (caughtSignal != 0) return Wait::Signal;
      continue;
    }
    if (ready < 0) return Wait::Failed;
    if (caughtSignal != 0) return Wait::Signal;
    return Wait::Input;
  }
}

int SignalCatcher::Caught() const { return caughtSignal; }

void DeliverCaught(int signal) {
  if (signal == 0 || signal == SIGINT) return;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace zorv::platform
