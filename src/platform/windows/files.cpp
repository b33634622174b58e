#include "platform/files.h"

#include <algorithm>

#include "platform/windows/wide.h"

namespace zorv::platform {
namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochOffset = 116444736000000000LL;

std::int64_t unixNs(const FILETIME& t) {
  const std::int64_t ticks = (static_cast<std::int64_t>(t.dwHighDateTime) << 32) |
                             static_cast<std::int64_t>(t.dwLowDateTime);
  return (ticks - kEpochOffset) * 100;
}

// Opens path for reading its attributes only (folders too); a reparse point
// (a symbolic link, a junction) itself unless `follow`.
windows::UniqueHandle openForInfo(const std::string& path, bool follow, DWORD access = 0) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (!follow) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return windows::UniqueHandle(::CreateFileW(windows::FilePath(path).c_str(), access,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, flags, nullptr));
}

FileInfo infoOf(const BY_HANDLE_FILE_INFORMATION& h, bool follow) {
  FileInfo info;
  if (!follow && (h.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    info.kind = FileKind::Link;
  } else if ((h.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info.kind = FileKind::Directory;
  } else {
    info.kind = FileKind::Regular;
  }
  info.size = (static_cast<std::uint64_t>(h.nFileSizeHigh) << 32) | h.nFileSizeLow;
  info.modifiedNs = unixNs(h.ftLastWriteTime);
  info.id = (static_cast<std::uint64_t>(h.nFileIndexHigh) << 32) | h.nFileIndexLow;
  info.volume = h.dwVolumeSerialNumber;
  info.permissions = (h.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  if (info.kind == FileKind::Directory) info.permissions |= 0111;
  info.ownedByUser = true;
  return info;
}

std::error_code readAll(HANDLE file, std::uint64_t size, std::string& text) {
  text.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1U << 30));
    if (!::ReadFile(file, text.data() + done, want, &n, nullptr)) return windows::LastError();
    if (n == 0) break;
    done += n;
  }
  text.resize(done);
  return {};
}

}  // namespace

std::error_code GetFileInfo(const std::string& path, FileInfo& info, bool followLinks) {
  windows::UniqueHandle h = openForInfo(path, followLinks);
  if (!h.Valid()) return windows::PathError(path);
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(h.Get(), &data)) return windows::LastError();
  info = infoOf(data, followLinks);
  return {};
}

std::error_code ListDirectory(const std::string& path, std::vector<std::string>& names) {
  WIN32_FIND_DATAW data{};
  std::wstring pattern = windows::FilePath(path);
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return windows::PathError(path + "/*");
  names.clear();
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(windows::Narrow(name));
  } while (::FindNextFileW(find, &data));
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) return windows::ErrorOf(error);
  std::sort(names.begin(), names.end());
  return {};
}

// Read, not mapped: a mapped file could not be replaced by a rename while
// this run holds it (see MapFile).
bool MapSmallRegularFile(const std::string& path, std::size_t maxSize, FileContent& out) {
  windows::UniqueHandle h(::CreateFileW(windows::FilePath(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
  if (!h.Valid()) return false;
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(h.Get(), &data)) return false;
  const FileInfo info = infoOf(data, false);
  if (info.kind != FileKind::Regular || info.size == 0 || info.size > maxSize) return false;
  auto text = std::make_shared<std::string>();
  if (readAll(h.Get(), info.size, *text) || text->size() != info.size) return false;
  out.data = text->data();
  out.size = text->size();
  out.readable = text->size();
  out.owner = std::move(text);
  return true;
}

std::error_code RemoveFile(const std::string& path) {
  return ::DeleteFileW(windows::FilePath(path).c_str()) ? std::error_code{}
                                                        : windows::PathError(path);
}

std::error_code RemoveEmptyFolder(const std::string& path) {
  return ::RemoveDirectoryW(windows::FilePath(path).c_str()) ? std::error_code{}
                                                             : windows::PathError(path);
}

std::int64_t NowNs() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return unixNs(now);
}

std::error_code SetModifiedTime(const std::string& path, std::int64_t ns, bool followLinks) {
  const windows::UniqueHandle h = openForInfo(path, followLinks, FILE_WRITE_ATTRIBUTES);
  if (!h.Valid()) return windows::PathError(path);
  const auto ticks = static_cast<std::uint64_t>(ns / 100 + kEpochOffset);
  FILETIME modified{};
  modified.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffffU);
  modified.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  if (!::SetFileTime(h.Get(), nullptr, nullptr, &modified)) return windows::LastError();
  return {};
}

FileLock::~FileLock() {
  // Closing the handle releases the lock.
  if (handle_ != kNone) ::CloseHandle(windows::HandleOf(handle_));
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) ::CloseHandle(windows::HandleOf(handle_));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

std::error_code FileLock::Acquire(const std::string& path, FileLock& out) {
  windows::UniqueHandle h(
      ::CreateFileW(windows::FilePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.Valid()) return windows::PathError(path);
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(h.Get(), &data)) return windows::LastError();
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  }
  OVERLAPPED whole{};
  if (!::LockFileEx(h.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
    return windows::LastError();
  }
  out = FileLock();
  out.handle_ = reinterpret_cast<std::intptr_t>(h.Release());
  return {};
}

// Windows cannot rename a file over one that is mapped, and the cache file
// is replaced by a rename while other runs read it: the file is read.
std::error_code MapFile(const std::string& path, std::size_t padding, bool /*preload*/,
                        FileContent& out, FileInfo& info) {
  windows::UniqueHandle h(::CreateFileW(windows::FilePath(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
  if (!h.Valid()) return windows::PathError(path);
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(h.Get(), &data)) return windows::LastError();
  const FileInfo found = infoOf(data, true);
  if (found.kind == FileKind::Directory) return std::make_error_code(std::errc::is_a_directory);
  auto text = std::make_shared<std::string>();
  text->reserve(static_cast<size_t>(found.size) + padding);
  if (std::error_code ec = readAll(h.Get(), found.size, *text)) return ec;
  const size_t size = text->size();
  text->append(padding, '\0');
  out.data = text->data();
  out.size = size;
  out.readable = text->size();
  out.owner = std::move(text);
  info = found;
  return {};
}

}  // namespace zorv::platform
