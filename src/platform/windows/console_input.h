#pragma once

#include <cstddef>

#include "platform/windows/wide.h"

// Reading a console's input as UTF-8. The console's own byte conversion
// (ReadFile under code page 65001) cuts every character that takes more
// than one byte down to its first byte when fewer bytes are asked for than
// the character needs, and miscounts characters outside the Basic
// Multilingual Plane; so the console's UTF-16 is read and converted here.
// What does not fit into the caller's buffer waits for the next read.
namespace zorv::platform::windows {

// Whether the handle is a console's input (not its screen, a file or a
// pipe).
bool IsConsoleInput(HANDLE handle);

// One read of UTF-8 bytes from the console input: the bytes read, or -1
// with errno set (EINTR when the read was cancelled, EIO otherwise).
std::ptrdiff_t ReadConsoleUtf8(HANDLE handle, void* buffer, std::size_t size);

// Whether bytes of characters already read from the console wait for the
// next ReadConsoleUtf8.
bool HasPendingConsoleInput(HANDLE handle);

// Whether the next input event of the console gives the reader a
// character. Events that give none (keys let go, modifier keys alone,
// focus, mouse and window-size events) are taken out of the buffer, so
// that a wait for input does not wake for them and leave the reader
// blocked.
bool ConsoleInputReady(HANDLE handle);

}  // namespace zorv::platform::windows
