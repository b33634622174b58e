#include "storage/file/user_dirs.h"

#include <cstdlib>
#include <string_view>

#include "platform/folders.h"
#include "storage/file/path.h"

namespace zorv::file {
namespace {

std::optional<std::string> userDirectory(const char* variable, std::string_view homeSubFolder) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == kPathSeparator) return std::string(value);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return std::nullopt;
  return Join(home, homeSubFolder);
}

}  // namespace

std::optional<std::string> UserConfigDirectory() {
  if (auto folder = platform::SystemConfigFolder()) return folder;
  return userDirectory("XDG_CONFIG_HOME", ".config");
}

std::optional<std::string> UserCacheDirectory() {
  if (auto folder = platform::SystemCacheFolder()) return folder;
  return userDirectory("XDG_CACHE_HOME", ".cache");
}

}  // namespace zorv::file
