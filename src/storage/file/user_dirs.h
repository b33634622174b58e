#pragma once

#include <optional>
#include <string>

// The per-user folders of the XDG base directory convention.
namespace zorv::file {

// $XDG_CONFIG_HOME, else $HOME/.config; nothing when neither names a folder.
// A relative $XDG_CONFIG_HOME is ignored, as the convention asks.
std::optional<std::string> UserConfigDirectory();

// $XDG_CACHE_HOME, else $HOME/.cache; the same rules.
std::optional<std::string> UserCacheDirectory();

}  // namespace zorv::file
