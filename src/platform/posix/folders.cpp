#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

namespace zorv::platform {

std::optional<std::string> SystemConfigFolder() { return std::nullopt; }

std::optional<std::string> SystemCacheFolder() { return std::nullopt; }

std::string RecordedHomeFolder() {
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "";
}

}  // namespace zorv::platform
