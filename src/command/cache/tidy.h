#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Deleting cache files that have not been written for a while, and the
// folders they leave empty.
namespace zorv::command::cache {

inline constexpr int64_t kDefaultMaxCacheFileAgeSeconds = int64_t{7} * 24 * 3600;

// The maximum age from the value of ZORV_MAX_CACHE_FILE_AGE_HOURS (a decimal
// number of hours, possibly negative): the default a week when there is no
// value or it is not such a number (traced).
int64_t MaxCacheFileAgeSeconds(std::optional<std::string_view> hours);

// Below the cache root, deletes every entry that is not a folder and was
// last modified more than the maximum age ago (in whole seconds), then
// removes the folders that are empty when they are visited (the root stays).
// Entries are visited in lexical order, a folder before its content;
// symbolic links are never followed. A negative age does nothing. Problems
// are traced, never reported.
void TidyCache(const std::string& root, int64_t maxAgeSeconds);

}  // namespace zorv::command::cache
