#include "storage/file/lines.h"

#include <fcntl.h>
#include <regex.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "storage/file/file_error.h"
#include "storage/file/io.h"

namespace zorv::file {
namespace {

constexpr size_t kMaxLineLength = size_t{64} * 1024;
constexpr std::string_view kBackupSuffix = ".bck";

using Lines = std::vector<std::string>;

std::error_code lastError() { return {errno, std::system_category()}; }

usererr::Result<Lines> readLines(const std::string& path, std::string_view description) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return newGeneralAccessError(description, path, lastError());
  ::close(fd);
  std::string content;
  if (const std::error_code ec = ReadWholeFile(path, content)) {
    return newReadFileError(description, path, ec);
  }
  Lines lines;
  size_t begin = 0;
  while (begin < content.size()) {
    size_t end = content.find('\n', begin);
    if (end == std::string::npos) end = content.size();
    std::string_view line(content.data() + begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLineLength) {
      return newReadFileError(description, path, std::make_error_code(std::errc::value_too_large));
    }
    lines.emplace_back(line);
    begin = end + 1;
  }
  return lines;
}

usererr::MaybeError writeLines(const std::string& path, const Lines& lines,
                               std::string_view description) {
  // The file must exist and be writable; it is never created here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return newGeneralAccessError(description, path, lastError());
  ::close(fd);
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content.push_back('\n');
  }
  if (const std::error_code ec = ReplaceFileKeepingMode(path, content)) {
    return newWriteFileError(description, path, ec);
  }
  return std::nullopt;
}

// Copies path to backup; `failed` names the file at fault.
std::error_code copyToBackup(const std::string& path, const std::string& backup,
                             std::string& failed) {
  std::string content;
  failed = path;
  if (const std::error_code ec = ReadWholeFile(path, content)) return ec;
  failed = backup;
  const int fd = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return lastError();
  std::string_view rest = content;
  std::error_code ec;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = lastError();
      break;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0 && !ec) ec = lastError();
  return ec;
}

// Backs the file up, keeps the lines for which keep(index, line) holds and
// removes the backup again.
usererr::MaybeError filterLines(const std::string& path, std::string_view description,
                                const std::function<bool(size_t, const std::string&)>& keep) {
  const std::string backup = path + std::string(kBackupSuffix);
  std::string failed;
  if (const std::error_code ec = copyToBackup(path, backup, failed)) {
    return newWriteFileError(description, failed, ec);
  }
  usererr::Result<Lines> lines = readLines(path, description);
  if (!lines) return lines.error();
  Lines kept;
  for (size_t i = 0; i < lines->size(); ++i) {
    if (keep(i, (*lines)[i])) kept.push_back(std::move((*lines)[i]));
  }
  if (usererr::MaybeError e = writeLines(path, kept, description)) return e;
  if (::unlink(backup.c_str()) != 0) return newGeneralAccessError(description, backup, lastError());
  return std::nullopt;
}

}  // namespace

int FindMatchingLine(int start, const std::string& path, std::string_view text,
                     std::string_view description) {
  usererr::Result<Lines> lines = readLines(path, description);
  if (!lines) return -1;
  for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < lines->size(); ++i) {
    if ((*lines)[i].find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

usererr::MaybeError AppendToFile(const std::string& path, std::string_view content,
                                 std::string_view description) {
  usererr::Result<Lines> lines = readLines(path, description);
  if (!lines) return lines.error();
  lines->emplace_back(content);
  return writeLines(path, *lines, description);
}

usererr::MaybeError RemoveMatchingLinesFromFile(const std::string& path,
                                                std::string_view expression,
                                                std::string_view description) {
  // Extended regular expressions; an invalid one matches no line.
  regex_t pattern;
  const bool valid =
      regcomp(&pattern, std::string(expression).c_str(), REG_EXTENDED | REG_NOSUB) == 0;
  usererr::MaybeError result = filterLines(path, description, [&](size_t, const std::string& line) {
    return !valid || regexec(&pattern, line.c_str(), 0, nullptr, 0) != 0;
  });
  if (valid) regfree(&pattern);
  return result;
}

usererr::MaybeError RemoveLineRangeFromFile(const std::string& path, int first, int last,
                                            std::string_view description) {
  return filterLines(path, description, [&](size_t index, const std::string&) {
    const auto i = static_cast<long long>(index);
    return i < first || i > last;
  });
}

}  // namespace zorv::file
