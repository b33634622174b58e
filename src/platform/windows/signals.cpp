#include "platform/signals.h"

#include <io.h>

#include <array>
#include <atomic>

#include "platform/windows/console_events.h"
#include "platform/windows/console_input.h"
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
  const windows::ConsoleEventAnswer answer = windows::AnswerConsoleEvent(event);
  if (answer.endSignal != 0) endBy(answer.endSignal);
  return answer.handled ? TRUE : FALSE;
}

void ensureRoutine() {
  static const bool added = ::SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
  (void)added;
}

}  // namespace

namespace windows {

ConsoleEventAnswer AnswerConsoleEvent(DWORD event) {
  const int signal = signalOf(event);
  if (signal == kSignalInterrupt && interruptHeld) {
    interruptPending = true;
    return {true, 0};
  }
  if (catcherActive) {
    caught = signal;
    ::SetEvent(caughtEvent);
    // The reader answers an interrupt or quit, and restores the console and
    // ends the process for the others.
    if (signal == kSignalInterrupt || signal == kSignalQuit) return {true, 0};
    // The session ends once this returns. A reader that does not get to it
    // in time (blocked in a read) is overtaken: the console is restored
    // here.
    ::Sleep(kReaderGraceMilliseconds);
  }
  if (void (*handler)(int) = installed.load()) {
    endRequested = 0;
    handler(signal);
    return {true, endRequested.exchange(0)};
  }
  if (catcherActive) return {true, signal};
  return {false, 0};
}

}  // namespace windows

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
  const HANDLE input = windows::HandleOfFd(fd);
  // A console's input handle is signalled for any event in its buffer, also
  // for those that give no character (a key let go): those are dropped, so
  // that the read that follows does not block with a signal unanswered.
  const bool console = windows::IsConsoleInput(input);
  HANDLE handles[2] = {input, caughtEvent};
  const DWORD count = active_ ? 2 : 1;
  for (;;) {
    if (caught != 0) return Wait::Signal;
    if (console && windows::ConsoleInputReady(input)) return Wait::Input;
    const DWORD ready = ::WaitForMultipleObjects(count, handles, FALSE, INFINITE);
    if (caught != 0) return Wait::Signal;
    if (ready != WAIT_OBJECT_0) return Wait::Failed;
    if (!console) return Wait::Input;
  }
}

int SignalCatcher::Caught() const { return caught; }

void DeliverCaught(int signal) {
  if (signal == 0 || signal == kSignalInterrupt) return;
  endBy(signal);
}

}  // namespace zorv::platform
