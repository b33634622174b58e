#include "platform/signals.h"

#include <io.h>

#include <array>
#include <atomic>

#include "platform/windows/wide.h"

namespace zorv::platform {
namespace {

constexpr std::array<int, 4> kTerminating = {kSignalTerminate, kSignalHangup, kSignalInterrupt,
                                             kSignalQuit};

std::atomic<void (*)(int)> installed{nullptr};
std::atomic<int> endRequested{0};
std::atomic<bool> interruptHeld{false};
std::atomic<bool> interruptPending{false};
std::atomic<bool> catcherActive{false};
std::atomic<int> caught{0};
HANDLE caughtEvent = nullptr;

int signalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return kSignalInterrupt;
    case CTRL_BREAK_EVENT:
      return kSignalQuit;
    case CTRL_CLOSE_EVENT:
      return kSignalHangup;
    default:
      return kSignalTerminate;  // logging off, shutting down
  }
}

[[noreturn]] void endBy(int signal) { ::ExitProcess(static_cast<UINT>(128 + signal)); }

// Runs on a thread of its own, which the system starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  const int signal = signalOf(event);
  if (signal == kSignalInterrupt && interruptHeld) {
    interruptPending = true;
    return TRUE;
  }
  if (catcherActive) {
    caught = signal;
    ::SetEvent(caughtEvent);
    // The window closes once this returns: give the reader time to put
    // the console back.
    if (signal != kSignalInterrupt && signal != kSignalQuit) ::Sleep(2000);
    return TRUE;
  }
  if (void (*handler)(int) = installed.load()) {
    handler(signal);
    if (endRequested != 0) endBy(endRequested);
    return TRUE;
  }
  return FALSE;
}

void ensureRoutine() {
  static const bool added = ::SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
  (void)added;
}

}  // namespace

std::span<const int> TerminatingSignals() { return kTerminating; }

void InstallTerminationHandler(void (*handler)(int)) {
  void (*none)(int) = nullptr;
  if (!installed.compare_exchange_strong(none, handler)) return;
  ensureRoutine();
}

void EndAfterHandler(int signal) { endRequested = signal; }

bool IsHandlerProcess() { return true; }

void EndProcessBySignal(int signal, void (*undo)(int)) {
  undo(signal);
  endBy(signal);
}

void HoldInterrupt() {
  ensureRoutine();
  interruptPending = false;
  interruptHeld = true;
}

bool ReleaseInterrupt(bool takePending) {
  if (!interruptHeld.exchange(false)) return false;
  if (!interruptPending.exchange(false)) return false;
  if (takePending) return true;
  // Delivered as it would have been.
  onConsoleEvent(CTRL_C_EVENT);
  endBy(kSignalInterrupt);
}

SignalCatcher::SignalCatcher() {
  ensureRoutine();
  if (caughtEvent == nullptr) caughtEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (caughtEvent == nullptr) return;
  ::ResetEvent(caughtEvent);
  caught = 0;
  catcherActive = true;
  active_ = true;
}

SignalCatcher::~SignalCatcher() {
  if (active_) catcherActive = false;
}

SignalCatcher::Wait SignalCatcher::WaitForInput(int fd) {
  const auto input = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  HANDLE handles[2] = {input, caughtEvent};
  const DWORD count = active_ ? 2 : 1;
  const DWORD ready = ::WaitForMultipleObjects(count, handles, FALSE, INFINITE);
  if (caught != 0) return Wait::Signal;
  if (ready == WAIT_OBJECT_0) return Wait::Input;
  return Wait::Failed;
}

int SignalCatcher::Caught() const { return caught; }

void DeliverCaught(int signal) {
  if (signal == 0 || signal == kSignalInterrupt) return;
  endBy(signal);
}

}  // namespace zorv::platform
