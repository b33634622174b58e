#include "command/cache/tidy.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::command::cache {
namespace {

constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kNanosPerSecond = 1000000000;

std::string failure(const std::string& path, const std::error_code& error) {
  return path + ": " + error.message();
}

// Visits path and, for a folder the visitor wants to enter, its content.
// The visitor gets the path and its status and answers whether to descend.
// A folder that cannot be read ends the walk (false).
using Visitor = std::function<bool(const std::string&, const platform::FileInfo&)>;

// The root is taken as what it points to, so a cache root that is a link to
// a folder is walked and kept.
bool walk(const std::string& path, const Visitor& visit, bool isRoot = true) {
  platform::FileInfo info;
  if (std::error_code error = platform::GetFileInfo(path, info, isRoot)) {
    logger::Logf(localize::LogCleanupError, failure(path, error));
    return false;
  }
  if (!visit(path, info) || info.kind != platform::FileKind::Directory) return true;
  std::vector<std::string> names;
  if (std::error_code error = platform::ListDirectory(path, names)) {
    logger::Logf(localize::LogCleanupError, failure(path, error));
    return false;
  }
  for (const auto& name : names) {
    if (!walk(path + "/" + name, visit, false)) return false;
  }
  return true;
}

bool isEmptyFolder(const std::string& path) {
  std::vector<std::string> names;
  return !platform::ListDirectory(path, names) && names.empty();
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
  const int64_t now = platform::NowNs();
  walk(root, [&](const std::string& path, const platform::FileInfo& info) {
    if (info.kind == platform::FileKind::Directory) return true;
    if (path == root) return false;
    const int64_t ageNanos = now - info.modifiedNs;
    // Whole seconds, rounded down (also for times in the future).
    int64_t ageSeconds = ageNanos / kNanosPerSecond;
    if (ageNanos < 0 && ageNanos % kNanosPerSecond != 0) --ageSeconds;
    if (ageSeconds > maxAgeSeconds) platform::RemoveFile(path);
    return false;
  });
  walk(root, [&](const std::string& path, const platform::FileInfo& info) {
    if (info.kind != platform::FileKind::Directory) return false;
    if (path == root || !isEmptyFolder(path)) return true;
    // Removed folders are not entered.
    platform::RemoveEmptyFolder(path);
    return false;
  });
}

}  // namespace zorv::command::cache
