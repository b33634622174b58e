#pragma once

#include <cstddef>
#include <span>

// The signals that end the process when the user or the system asks, and
// what zorv does about them while it has changed the terminal. On POSIX
// these are SIGTERM, SIGHUP, SIGINT and SIGQUIT. On Windows the console's
// events stand for them: Ctrl+C for the interrupt, Ctrl+Break for quit,
// closing the console window for hang-up, logging off and shutting down for
// terminate.
namespace zorv::platform {

inline constexpr int kSignalHangup = 1;
inline constexpr int kSignalInterrupt = 2;
inline constexpr int kSignalQuit = 3;
inline constexpr int kSignalTerminate = 15;

std::span<const int> TerminatingSignals();

// Calls handler(signal) on each terminating signal (async-signal-safe code
// only); while it runs, the others are held back. A signal ignored when the
// program started stays ignored. The handler ends with
// EndAfterHandler(signal). Installed once; later calls do nothing.
void InstallTerminationHandler(void (*handler)(int));

// From the handler: the process ends by the signal once the handler
// returns, as the signal itself would have ended it.
void EndAfterHandler(int signal);

// Whether this is the process that installed the handler (a forked worker
// inherits it but changes nothing on the terminal).
bool IsHandlerProcess();

// Ends the process by the signal now, as its arrival would: undo(signal)
// runs first with the terminating signals held back.
[[noreturn]] void EndProcessBySignal(int signal, void (*undo)(int));

// Holds interrupts back (HoldInterrupt) and lets them through again
// (ReleaseInterrupt); with takePending, an interrupt that arrived meanwhile
// is taken instead of delivered, and reported. Releasing when nothing is
// held does nothing and reports false.
void HoldInterrupt();
bool ReleaseInterrupt(bool takePending);

// While it lives, the terminating signals are recorded instead of taking
// effect, and WaitForInput wakes up for them.
class SignalCatcher {
 public:
  SignalCatcher();
  ~SignalCatcher();
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

  enum class Wait { Input, Signal, Failed };
  // Waits until fd has input to read or a signal was caught.
  Wait WaitForInput(int fd);
  // The signal caught, 0 for none.
  int Caught() const;

 private:
  bool active_ = false;
  alignas(8) unsigned char saved_[1024] = {};
};

// Ends the process by a caught signal as the signal would (its default
// action), except the interrupt, which the caller has answered.
void DeliverCaught(int signal);

}  // namespace zorv::platform
