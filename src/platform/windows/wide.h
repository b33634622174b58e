#pragma once

// UTF-8 inside the program, UTF-16 at the Windows API.

#include <io.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <system_error>

namespace zorv::platform::windows {

inline std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

inline std::string Narrow(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
  return out;
}

inline std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

// The absolute path as Windows resolves it before a file call: "." and ".."
// elements and repeated separators resolved (never above a drive or a
// share). The long form is taken literally, so it must be given resolved.
inline std::wstring ResolvedPath(const std::wstring& path) {
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  const DWORD got = ::GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
  if (got == 0 || got >= n) return path;
  out.resize(got);
  return out;
}

// A path for the file APIs: separators made backslashes and, for an
// absolute path, the long form that lifts the limit of 260 characters:
// "\\?\C:\..." for a drive, "\\?\UNC\server\share\..." for a server's share,
// resolved as Windows resolves a path in the short form. A path already in
// the long form ("\\?\") or naming a device ("\\.\") is left as it is.
inline std::wstring FilePath(const std::string& path) {
  std::wstring wide = Widen(path);
  for (auto& c : wide) {
    if (c == L'/') c = L'\\';
  }
  const bool drive = wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\';
  const bool unc = wide.size() >= 2 && wide[0] == L'\\' && wide[1] == L'\\';
  const bool prefixed =
      unc && wide.size() >= 4 && (wide[2] == L'?' || wide[2] == L'.') && wide[3] == L'\\';
  if (drive) return L"\\\\?\\" + ResolvedPath(wide);
  if (unc && !prefixed) {
    const std::wstring resolved = ResolvedPath(wide);
    return L"\\\\?\\UNC\\" + resolved.substr(2);
  }
  return wide;
}

// A handle kept as an integer: the C runtime gives a descriptor's handle as
// intptr_t (_get_osfhandle), and the portable headers keep the handles of
// their objects (a lock, a pending replacement) as std::intptr_t.
inline HANDLE HandleOf(std::intptr_t value) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a HANDLE given as an integer by the Windows API
  return reinterpret_cast<HANDLE>(value);
}

// The handle of one of the C runtime's descriptors; INVALID_HANDLE_VALUE
// for none.
inline HANDLE HandleOfFd(int fd) { return HandleOf(::_get_osfhandle(fd)); }

// A Windows error as a portable error where it has one.
inline std::error_code ErrorOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_MOD_NOT_FOUND:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::make_error_code(std::errc::file_exists);
    case ERROR_DIR_NOT_EMPTY:
      return std::make_error_code(std::errc::directory_not_empty);
    case ERROR_DIRECTORY:
      return std::make_error_code(std::errc::not_a_directory);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::make_error_code(std::errc::device_or_resource_busy);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return std::make_error_code(std::errc::not_enough_memory);
    case ERROR_TIMEOUT:
    case WAIT_TIMEOUT:
      return std::make_error_code(std::errc::timed_out);
    default:
      return {static_cast<int>(error), std::system_category()};
  }
}

inline std::error_code LastError() { return ErrorOf(::GetLastError()); }

// The last error of a call on `path`, told apart where Windows gives one
// code for what POSIX reports as two: a folder opened as a file is "access
// denied" (POSIX: is a directory), and a path running through a file is
// "path not found" (POSIX: not a directory).
inline std::error_code PathError(const std::string& path) {
  const DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = ::GetFileAttributesW(FilePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::make_error_code(std::errc::is_a_directory);
    }
  } else if (error == ERROR_PATH_NOT_FOUND) {
    // The nearest parent that exists decides: a file there is the fault.
    std::string parent = path;
    for (;;) {
      while (!parent.empty() && (parent.back() == '/' || parent.back() == '\\')) {
        parent.pop_back();
      }
      const size_t slash = parent.find_last_of("/\\");
      if (slash == std::string::npos || slash == 0) break;
      parent.resize(slash);
      if (parent.size() == 2 && parent[1] == ':') break;
      const DWORD attributes = ::GetFileAttributesW(FilePath(parent).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) continue;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return std::make_error_code(std::errc::not_a_directory);
      }
      break;
    }
  }
  return ErrorOf(error);
}

// The system's text for an error.
inline std::string ErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n > 0 ? Narrow(buffer, n) : "error " + std::to_string(error);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

// Closes a handle when it goes.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE Release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (Valid()) ::CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace zorv::platform::windows
