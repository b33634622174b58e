#pragma once

#include <optional>
#include <string>

// The per-user folders: the system's own where it defines them (the roaming
// and local application data folders on Windows), else those of the XDG
// base directory convention.
namespace zorv::file {

// The system's configuration folder, else $XDG_CONFIG_HOME, else
// $HOME/.config; nothing when none names a folder.
// A relative $XDG_CONFIG_HOME is ignored, as the convention asks.
std::optional<std::string> UserConfigDirectory();

// The system's cache folder, else $XDG_CACHE_HOME, else $HOME/.cache; the
// same rules.
std::optional<std::string> UserCacheDirectory();

}  // namespace zorv::file
