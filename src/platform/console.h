#pragma once

#include <cstddef>
#include <optional>
#include <system_error>

#include "platform/signals.h"

// Console modes: reading keys one by one without echo and putting the
// console back as it was. A mode is plain bytes (termios on POSIX, the
// console modes on Windows), so a signal handler's table can hold a copy
// and apply it.
namespace zorv::platform {

// The suspend signal a key may stand for (SIGTSTP); 0 where there is none.
int SuspendSignal();

struct ConsoleMode {
  int fd = -1;
  alignas(8) unsigned char data[128] = {};
};

// The mode of the console at fd; nothing when fd is no console.
std::optional<ConsoleMode> ReadConsoleMode(int fd);

// Puts the console into the mode; async-signal-safe on POSIX.
std::error_code ApplyConsoleMode(const ConsoleMode& mode);

// Keys arrive one by one as bytes (special keys as escape sequences),
// without echo, line editing or signal keys; output is not translated.
ConsoleMode RawModeOf(const ConsoleMode& saved);

// Echo and line input off and signal keys read as bytes; the rest as saved.
ConsoleMode HiddenInputModeOf(const ConsoleMode& saved);

// The signal a key stands for in the saved mode (when its signal keys were
// on): interrupt, quit or suspend.
std::optional<int> SignalOfKey(const ConsoleMode& saved, unsigned char byte);

// The size of the terminal in columns and rows; false when fd is none.
bool TerminalSize(int fd, std::size_t& columns, std::size_t& rows);

}  // namespace zorv::platform
