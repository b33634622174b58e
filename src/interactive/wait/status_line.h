#pragma once

#include <optional>
#include <string>

#include "interactive/wait/wait.h"
#include "terminal/printer/stream.h"

namespace zorv::wait {

// One line on the error stream that tells, while a wait polls, what is
// awaited, the last status and the time gone by; redrawn in place and
// erased before anything else is printed. It is shown only on a terminal
// that shows styling, with a theme other than the unstyled one; otherwise
// every call does nothing, so that logs see nothing of it.
class StatusLine {
 public:
  // `awaited` names the operation ("create accounts/subaccount"); `columns`
  // is the width of the terminal (the line stays shorter, so that it never
  // wraps).
  StatusLine(bool shown, std::string awaited, printer::Stream& err, int columns,
             Clock::time_point start);

  bool Shown() const { return shown_; }
  void SetStatus(int status) { status_ = status; }
  // Draws the line for the given moment.
  void Draw(Clock::time_point now);
  // Removes the line; the cursor is at the start of the empty line.
  void Erase();

 private:
  bool shown_;
  bool drawn_ = false;
  std::string awaited_;
  printer::Stream& err_;
  int columns_;
  Clock::time_point start_;
  std::optional<int> status_;
};

// Whether the status line is shown on the console's error stream: it is a
// terminal that shows styling, the theme is not the unstyled one, and the
// trace (which writes to the same stream) is off.
bool StatusLineWanted(const console::Console& console);

// The time gone by as shown: 7s, 1m05s, 2h03m00s.
std::string ElapsedText(Duration elapsed);

// Erases the line at the start of the cursor's line (for a signal).
inline constexpr char kEraseLine[] = "\r\x1b[2K";

}  // namespace zorv::wait
