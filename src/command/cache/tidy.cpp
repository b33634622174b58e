#include "command/cache/tidy.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <limits>
#include <system_error>
#include <vector>

#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::command::cache {
namespace {

constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kNanosPerSecond = 1000000000;

std::string failure(const std::string& path, int error) {
  return path + ": " + std::error_code(error, std::generic_category()).message();
}

// The names in a folder, sorted.
bool listFolder(const std::string& path, std::vector<std::string>& names, int& error) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) {
    error = errno;
    return false;
  }
  names.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  error = errno;
  ::closedir(dir);
  if (error != 0) return false;
  std::sort(names.begin(), names.end());
  return true;
}

// Visits path and, for a folder the visitor wants to enter, its content.
// The visitor gets the path and its status and answers whether to descend.
// A folder that cannot be read ends the walk (false).
using Visitor = std::function<bool(const std::string&, const struct stat&)>;

// The root is taken as what it points to, so a cache root that is a link to
// a folder is walked and kept.
bool walk(const std::string& path, const Visitor& visit, bool isRoot = true) {
  struct stat st {};
  if ((isRoot ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    logger::Logf(localize::LogCleanupError, failure(path, errno));
    return false;
  }
  if (!visit(path, st) || !S_ISDIR(st.st_mode)) return true;
  std::vector<std::string> names;
  int error = 0;
  if (!listFolder(path, names, error)) {
    logger::Logf(localize::LogCleanupError, failure(path, error));
    return false;
  }
  for (const auto& name : names) {
    if (!walk(path + "/" + name, visit, false)) return false;
  }
  return true;
}

int64_t nowNanos() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * kNanosPerSecond + now.tv_nsec;
}

bool isEmptyFolder(const std::string& path) {
  std::vector<std::string> names;
  int error = 0;
  return listFolder(path, names, error) && names.empty();
}

}  // namespace

int64_t MaxCacheFileAgeSeconds(std::optional<std::string_view> hours) {
  if (!hours) return kDefaultMaxCacheFileAgeSeconds;
  std::string_view digits = *hours;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  int64_t value = 0;
  bool valid = !digits.empty();
  for (char c : digits) {
    if (c < '0' || c > '9' || value > (std::numeric_limits<int64_t>::max() - 9) / 10) {
      valid = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  if (!valid) {
    logger::Log(localize::LogMaxCacheFileAgeProvidedButInvalid);
    return kDefaultMaxCacheFileAgeSeconds;
  }
  // Ages beyond what seconds can count mean "never" either way.
  const int64_t limit = std::numeric_limits<int64_t>::max() / kSecondsPerHour;
  const int64_t seconds = std::min(value, limit) * kSecondsPerHour;
  return negative ? -seconds : seconds;
}

void TidyCache(const std::string& root, int64_t maxAgeSeconds) {
  if (maxAgeSeconds < 0) return;
  const int64_t now = nowNanos();
  walk(root, [&](const std::string& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return true;
    if (path == root) return false;
    const int64_t modified = int64_t{st.st_mtim.tv_sec} * kNanosPerSecond + st.st_mtim.tv_nsec;
    const int64_t ageNanos = now - modified;
    // Whole seconds, rounded down (also for times in the future).
    int64_t ageSeconds = ageNanos / kNanosPerSecond;
    if (ageNanos < 0 && ageNanos % kNanosPerSecond != 0) --ageSeconds;
    if (ageSeconds > maxAgeSeconds) ::unlink(path.c_str());
    return false;
  });
  walk(root, [&](const std::string& path, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) return false;
    if (path == root || !isEmptyFolder(path)) return true;
    // Removed folders are not entered.
    ::rmdir(path.c_str());
    return false;
  });
}

}  // namespace zorv::command::cache
