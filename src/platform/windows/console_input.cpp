#include "platform/windows/console_input.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace zorv::platform::windows {
namespace {

// The console whose bytes wait, and the bytes: at most one UTF-8 character
// (4 bytes) times the characters of one read.
struct Pending {
  HANDLE handle = nullptr;
  std::array<char, 256> bytes{};
  std::size_t begin = 0;
  std::size_t end = 0;
  // A high surrogate that ended a read: its low half comes with the next.
  wchar_t high = 0;
};

Pending& pending() {
  static Pending state;
  return state;
}

// UTF-16 units read at once: each gives at most 3 bytes (a surrogate pair
// 4 for two units), so that one read fits into Pending's bytes.
constexpr std::size_t kUnitsPerRead = 64;

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

std::size_t takePending(Pending& p, void* buffer, std::size_t size) {
  const std::size_t n = std::min(size, p.end - p.begin);
  std::memcpy(buffer, p.bytes.data() + p.begin, n);
  p.begin += n;
  if (p.begin == p.end) p.begin = p.end = 0;
  return n;
}

bool givesCharacter(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  if (key.bKeyDown == 0) return false;
  if (key.uChar.UnicodeChar != 0) return true;
  switch (key.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      // Arrow and other special keys: escape sequences under virtual
      // terminal input.
      return true;
  }
}

}  // namespace

bool IsConsoleInput(HANDLE handle) {
  DWORD mode = 0;
  DWORD events = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0 &&
         ::GetNumberOfConsoleInputEvents(handle, &events) != 0;
}

std::ptrdiff_t ReadConsoleUtf8(HANDLE handle, void* buffer, std::size_t size) {
  Pending& p = pending();
  if (p.handle != handle) p = Pending{handle};
  if (size == 0) return 0;
  if (p.begin < p.end) return static_cast<std::ptrdiff_t>(takePending(p, buffer, size));
  // Room for a held high surrogate, the units of one read and the low
  // surrogate that completes its last character.
  std::array<wchar_t, kUnitsPerRead + 2> units{};
  std::size_t count = 0;
  if (p.high != 0) {
    units[count++] = p.high;
    p.high = 0;
  }
  // As many units as the caller's bytes need (one at least), so that
  // little waits behind.
  const std::size_t wanted = std::min(kUnitsPerRead, std::max<std::size_t>(1, size / 3));
  std::size_t room = wanted;
  for (;;) {
    DWORD read = 0;
    if (!::ReadConsoleW(handle, units.data() + count, static_cast<DWORD>(room), &read, nullptr)) {
      errno = ::GetLastError() == ERROR_OPERATION_ABORTED ? EINTR : EIO;
      return -1;
    }
    // Ctrl+Z at the start of a line is the end of input, as for the
    // console's own byte reading.
    DWORD mode = 0;
    if (count == 0 && read > 0 && units[0] == 0x1A && ::GetConsoleMode(handle, &mode) &&
        (mode & ENABLE_LINE_INPUT) != 0) {
      return 0;
    }
    count += read;
    if (count == 0) return 0;
    // A character outside the Basic Multilingual Plane is two units: its
    // second half is read before the character is converted.
    if (read == 0 || !isHighSurrogate(units[count - 1]) || count == units.size()) break;
    room = 1;
  }
  if (count > 1 && isHighSurrogate(units[count - 1])) p.high = units[--count];
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(count), p.bytes.data(),
                            static_cast<int>(p.bytes.size()), nullptr, nullptr);
  if (n <= 0) {
    errno = EIO;
    return -1;
  }
  p.begin = 0;
  p.end = static_cast<std::size_t>(n);
  return static_cast<std::ptrdiff_t>(takePending(p, buffer, size));
}

bool HasPendingConsoleInput(HANDLE handle) {
  const Pending& p = pending();
  return p.handle == handle && p.begin < p.end;
}

bool ConsoleInputReady(HANDLE handle) {
  if (HasPendingConsoleInput(handle)) return true;
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!::PeekConsoleInputW(handle, &record, 1, &count) || count == 0) return false;
    if (givesCharacter(record)) return true;
    ::ReadConsoleInputW(handle, &record, 1, &count);
  }
}

}  // namespace zorv::platform::windows
