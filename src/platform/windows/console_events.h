#pragma once

#include "platform/windows/wide.h"

// The console's events (Ctrl+C, Ctrl+Break, closing the window, logging off,
// shutting down) as signals.h describes them.
namespace zorv::platform::windows {

// How one event is answered: whether the event routine tells the system it
// took the event, and the signal by which the process is to end now (0:
// it goes on).
struct ConsoleEventAnswer {
  bool handled = false;
  int endSignal = 0;
};

// What the event routine does with an event, short of ending the process:
// holds an interrupt back, records the event for a SignalCatcher, or runs
// the termination handler (which restores the console).
ConsoleEventAnswer AnswerConsoleEvent(DWORD event);

// How long an event that ends the session (closing the window, logging
// off, shutting down) waits for the reader of a SignalCatcher to restore
// the console before the event routine does so itself: the system ends
// the process soon after.
inline constexpr DWORD kReaderGraceMilliseconds = 2000;

}  // namespace zorv::platform::windows
