#include "storage/file/user_dirs.h"

#include <cstdlib>
#include <string_view>

#include "platform/environment.h"
#include "platform/folders.h"
#include "storage/file/path.h"

namespace zorv::file {
namespace {

std::optional<std::string> userDirectory(const char* variable, std::string_view homeSubFolder) {
  std::optional<std::string> value = platform::GetEnvironment(variable);
  if (value && !value->empty() && value->front() == kPathSeparator) return value;
  const std::optional<std::string> home = platform::GetEnvironment("HOME");
  if (!home || home->empty()) return std::nullopt;
  return Join(*home, homeSubFolder);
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
