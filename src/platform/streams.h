#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Writing to a descriptor (the standard streams, a pipe, a file).
namespace zorv::platform {

inline constexpr int kStdin = 0;
inline constexpr int kStdout = 1;
inline constexpr int kStderr = 2;

// One write call: the bytes written, or -1 with errno set (EINTR, EPIPE, ...).
std::ptrdiff_t WriteSome(int fd, const char* data, std::size_t size);

// One read call: the bytes read (0 at the end), or -1 with errno set.
std::ptrdiff_t ReadSome(int fd, void* buffer, std::size_t size);

// Writes all of text, retrying after an interrupted call; false (errno set)
// when a write failed or wrote nothing.
bool WriteAll(int fd, std::string_view text);

// Whether the descriptor is a terminal (a console on Windows).
bool IsTerminal(int fd);

// The width of the terminal in columns; 0 when fd is none or it does not
// tell.
int TerminalColumns(int fd);

// The terminal type a console implies when the environment names none
// (TERM): a Windows console that takes the escape sequences after
// EnableVirtualTerminal counts as "xterm-256color"; elsewhere nothing.
std::optional<std::string> ImpliedTerminalType();

// Prepares the standard streams of a console at start: UTF-8 in and out
// and, where the console supports them, escape sequences for styling.
// Nothing to do on POSIX terminals.
void PrepareConsole();

}  // namespace zorv::platform
