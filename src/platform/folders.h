#pragma once

#include <optional>
#include <string>

// The user's folders as the operating system defines them. Paths use "/"
// as separator on every system.
namespace zorv::platform {

// The folder the system keeps per-user configuration in, where it defines
// one: on Windows the roaming application data folder (macOS: ~/Library/
// Application Support). Nothing on Linux, where the XDG base directory
// convention ($XDG_CONFIG_HOME, ~/.config) applies.
std::optional<std::string> SystemConfigFolder();

// The same for caches: on Windows the local application data folder (macOS:
// ~/Library/Caches); nothing on Linux ($XDG_CACHE_HOME, ~/.cache).
std::optional<std::string> SystemCacheFolder();

// The home folder in the system's record of the user, for when $HOME is not
// set: the password database on POSIX, the profile folder on Windows. Empty
// when there is none.
std::string RecordedHomeFolder();

}  // namespace zorv::platform
