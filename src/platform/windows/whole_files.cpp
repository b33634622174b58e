#include <algorithm>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/random.h"
#include "platform/windows/wide.h"

namespace zorv::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

windows::UniqueHandle openFile(const std::string& path, DWORD access, DWORD disposition,
                               DWORD flags = FILE_ATTRIBUTE_NORMAL, DWORD share = kShareAll) {
  return windows::UniqueHandle(::CreateFileW(windows::FilePath(path).c_str(), access, share,
                                             nullptr, disposition, flags, nullptr));
}

std::error_code writeAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    DWORD n = 0;
    const auto part = static_cast<DWORD>(std::min<size_t>(data.size(), 1U << 30));
    if (!::WriteFile(h, data.data(), part, &n, nullptr)) return windows::LastError();
    data.remove_prefix(n);
  }
  return {};
}

// Forward slashes, no "\\?\" prefix: the form paths have inside the program.
std::string internalPath(std::wstring wide) {
  if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    wide = L"\\\\" + wide.substr(8);
  } else if (wide.rfind(L"\\\\?\\", 0) == 0) {
    wide = wide.substr(4);
  }
  std::string out = windows::Narrow(wide);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::error_code ReadWholeFile(const std::string& path, std::string& out) {
  windows::UniqueHandle h = openFile(path, GENERIC_READ, OPEN_EXISTING);
  if (!h.Valid()) return windows::PathError(path);
  out.clear();
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h.Get(), buffer, sizeof buffer, &n, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
      return windows::LastError();
    }
    if (n == 0) break;
    out.append(buffer, n);
  }
  return {};
}

std::error_code ReadBounded(const std::string& path, std::size_t maxBytes, bool regularOnly,
                            std::string& out, bool& tooLong) {
  tooLong = false;
  FileInfo info;
  if (!GetFileInfo(path, info) && info.kind == FileKind::Directory) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  windows::UniqueHandle h = openFile(path, GENERIC_READ, OPEN_EXISTING);
  if (!h.Valid()) return windows::PathError(path);
  if (regularOnly && ::GetFileType(h.Get()) != FILE_TYPE_DISK) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  out.clear();
  char buffer[65536];
  for (;;) {
    const size_t room = maxBytes + 1 - out.size();
    DWORD n = 0;
    if (!::ReadFile(h.Get(), buffer, static_cast<DWORD>(std::min(sizeof buffer, room)), &n,
                    nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
      return windows::LastError();
    }
    if (n == 0) break;
    out.append(buffer, n);
    if (out.size() > maxBytes) {
      tooLong = true;
      out.clear();
      break;
    }
  }
  return {};
}

std::string RealPath(const std::string& path) {
  windows::UniqueHandle h = openFile(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (!h.Valid()) return {};
  std::wstring buffer(1024, L'\0');
  for (;;) {
    const DWORD n =
        ::GetFinalPathNameByHandleW(h.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return internalPath(buffer);
    }
    buffer.resize(n + 1);
  }
}

std::string ReplacementTarget(const std::string& path) {
  FileInfo info;
  if (GetFileInfo(path, info, false) || info.kind != FileKind::Link) return path;
  std::string real = RealPath(path);
  return real.empty() ? path : real;
}

bool MayWrite(const std::string& path) {
  FileInfo info;
  if (GetFileInfo(path, info)) return false;
  if (info.kind == FileKind::Directory) return true;
  if ((info.permissions & 0222) == 0) return false;
  return openFile(path, GENERIC_WRITE, OPEN_EXISTING).Valid();
}

PendingReplacement::~PendingReplacement() { discard(); }

PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      handle_(std::exchange(other.handle_, kNone)),
      synced_(other.synced_) {}

PendingReplacement& PendingReplacement::operator=(PendingReplacement&& other) noexcept {
  if (this != &other) {
    discard();
    target_ = std::move(other.target_);
    temp_ = std::move(other.temp_);
    handle_ = std::exchange(other.handle_, kNone);
    synced_ = other.synced_;
  }
  return *this;
}

void PendingReplacement::discard() {
  if (handle_ == kNone) return;
  ::CloseHandle(windows::HandleOf(std::exchange(handle_, kNone)));
  ::DeleteFileW(windows::FilePath(temp_).c_str());
}

std::error_code PendingReplacement::Prepare(const std::string& target, std::string_view data,
                                            const std::string& tempPrefix, bool keepAttributes,
                                            bool synced, PendingReplacement& out,
                                            bool& tempCreated) {
  out.discard();
  tempCreated = false;
  if (keepAttributes) {
    FileInfo info;
    if (std::error_code ec = GetFileInfo(target, info)) return ec;
  }
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string temp;
  windows::UniqueHandle h;
  for (int attempt = 0; attempt < 100 && !h.Valid(); ++attempt) {
    unsigned char random[6];
    if (!FillRandom(random, sizeof random)) return std::make_error_code(std::errc::io_error);
    temp = folderOf(target) + "/" + tempPrefix;
    for (unsigned char c : random) temp.push_back(kLetters[c % (sizeof kLetters - 1)]);
    // Shared with no one while it is written: a remover of stale temporary
    // files cannot delete it (RemoveUnlockedFiles).
    h = openFile(temp, GENERIC_WRITE | DELETE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (!h.Valid() && ::GetLastError() != ERROR_FILE_EXISTS) return windows::PathError(temp);
  }
  tempCreated = h.Valid();
  if (!h.Valid()) return std::make_error_code(std::errc::file_exists);
  std::error_code ec = writeAll(h.Get(), data);
  // A content still to come in parts (Append) is flushed by Flush.
  if (!ec && synced && !data.empty() && !::FlushFileBuffers(h.Get())) ec = windows::LastError();
  if (ec) {
    h.Reset();
    ::DeleteFileW(windows::FilePath(temp).c_str());
    return ec;
  }
  out.target_ = target;
  out.temp_ = std::move(temp);
  out.handle_ = reinterpret_cast<std::intptr_t>(h.Release());
  out.synced_ = synced;
  return {};
}

std::error_code PendingReplacement::Append(std::string_view data) {
  if (handle_ == kNone) return std::make_error_code(std::errc::bad_file_descriptor);
  const std::error_code ec = writeAll(windows::HandleOf(handle_), data);
  if (ec) discard();
  return ec;
}

std::error_code PendingReplacement::Flush() {
  if (handle_ == kNone) return std::make_error_code(std::errc::bad_file_descriptor);
  if (!synced_ || ::FlushFileBuffers(windows::HandleOf(handle_))) return {};
  const std::error_code ec = windows::LastError();
  discard();
  return ec;
}

std::error_code PendingReplacement::Commit() {
  if (handle_ == kNone) return std::make_error_code(std::errc::bad_file_descriptor);
  windows::UniqueHandle h(windows::HandleOf(std::exchange(handle_, kNone)));
  // Renamed while still open, so that no one else can take it in between.
  const std::wstring to = windows::FilePath(target_);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::copy(to.begin(), to.end(), rename->FileName);
  if (::SetFileInformationByHandle(h.Get(), FileRenameInfo, rename,
                                   static_cast<DWORD>(buffer.size()))) {
    return {};
  }
  h.Reset();
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (synced_ ? MOVEFILE_WRITE_THROUGH : 0);
  if (!::MoveFileExW(windows::FilePath(temp_).c_str(), to.c_str(), flags)) {
    const std::error_code ec = windows::PathError(target_);
    ::DeleteFileW(windows::FilePath(temp_).c_str());
    return ec;
  }
  return {};
}

std::error_code ReplaceWithTemporary(const std::string& target, std::string_view data,
                                     const std::string& tempPrefix, bool keepAttributes,
                                     bool synced, bool& tempCreated) {
  PendingReplacement pending;
  if (std::error_code ec = PendingReplacement::Prepare(target, data, tempPrefix, keepAttributes,
                                                       synced, pending, tempCreated)) {
    return ec;
  }
  return pending.Commit();
}

std::error_code RewriteExisting(const std::string& path, std::string_view data) {
  windows::UniqueHandle h = openFile(path, GENERIC_WRITE, TRUNCATE_EXISTING);
  if (!h.Valid()) return windows::PathError(path);
  return writeAll(h.Get(), data);
}

bool RewriteIfPlainFile(const std::string& path, std::string_view data) {
  windows::UniqueHandle h =
      openFile(path, GENERIC_WRITE | GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!h.Valid()) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.Get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      info.nNumberOfLinks != 1 || ::GetFileType(h.Get()) != FILE_TYPE_DISK) {
    return false;
  }
  return !writeAll(h.Get(), data) && ::SetEndOfFile(h.Get());
}

void RemoveUnlockedFiles(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  if (ListDirectory(folder, names)) return;
  for (const auto& name : names) {
    // A file still being written is open without delete sharing: the
    // deletion fails and it stays.
    if (name.rfind(prefix, 0) == 0) ::DeleteFileW(windows::FilePath(folder + "/" + name).c_str());
  }
}

// The folder inherits the permissions of its parent: below the user's
// profile they already exclude other users.
std::error_code MakeDirectory(const std::string& path, bool /*privateFolder*/) {
  return ::CreateDirectoryW(windows::FilePath(path).c_str(), nullptr) ? std::error_code{}
                                                                      : windows::PathError(path);
}

std::error_code CreateIfMissing(const std::string& path) {
  return openFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS).Valid()
             ? std::error_code{}
             : windows::PathError(path);
}

std::error_code MakeTemporaryFolder(const std::string& prefix, std::string& out) {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return windows::LastError();
  std::string base = InternalPath(windows::Narrow(buffer, n));
  while (!base.empty() && base.back() == '/') base.pop_back();
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (!FillRandom(random, sizeof random)) return std::make_error_code(std::errc::io_error);
    std::string path = base + "/" + prefix;
    for (unsigned char c : random) path.push_back(kLetters[c % (sizeof kLetters - 1)]);
    if (::CreateDirectoryW(windows::FilePath(path).c_str(), nullptr)) {
      out = std::move(path);
      return {};
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return windows::LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

std::string InternalPath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string SystemPathForm(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

bool IsAbsolutePath(std::string_view path) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (path.size() >= 3 && path[1] == ':' && separator(path[2])) return true;
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

size_t PathRootLength(std::string_view path) {
  // The end of the element that starts at `from` (the next "/" or the end).
  const auto elementEnd = [&](size_t from) {
    return std::min(path.find('/', std::min(from, path.size())), path.size());
  };
  if (path.size() >= 3 && path[1] == ':' && path[2] == '/') return 3;
  if (path.size() < 2 || path[0] != '/' || path[1] != '/')
    return path.empty() || path[0] != '/' ? 0 : 1;
  // "//?/" (the long form, which Windows takes as it is) and "//./" (a
  // device) are followed by one element, a drive or a device name, or by
  // "UNC" and a server and its share.
  if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && path[3] == '/') {
    const size_t first = elementEnd(4);
    const std::string_view name = path.substr(4, first - 4);
    const bool unc = name.size() == 3 && (name[0] == 'U' || name[0] == 'u') &&
                     (name[1] == 'N' || name[1] == 'n') && (name[2] == 'C' || name[2] == 'c');
    return unc && first < path.size() ? elementEnd(elementEnd(first + 1) + 1) : first;
  }
  // "//server/share".
  return elementEnd(elementEnd(2) + 1);
}

std::string WorkingDirectory() {
  const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring buffer(n, L'\0');
  const DWORD got = ::GetCurrentDirectoryW(n, buffer.data());
  if (got == 0 || got >= n) return {};
  buffer.resize(got);
  return internalPath(buffer);
}

}  // namespace zorv::platform
