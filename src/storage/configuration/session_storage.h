#pragma once

#include <string>
#include <string_view>

#include "storage/file/storage.h"
#include "support/usererr/usererr.h"

// Keeps the session identifier between runs: in the credential store under
// the default server's host name followed by ":session" and the
// configuration's hash, or, when the store is disabled by the setting
// login.securestore or fails, in the session file of the cache folder. A
// session file is removed once the store holds the session or has removed
// it. The trace names the key and the path, never the identifier.
namespace zorv::configuration {

// The service name of stored sessions.
std::string SessionServiceName();
// Each operation comes in two forms: one for the configuration of the given
// file locations (and setting), and one without them for the loaded
// configuration (configuration::GetReader), which must be loaded then.

// The key of the configuration's session.
std::string getSessionIDKey();
std::string getSessionIDKey(const file::storage& files);

// Whether the setting turns the credential store off (traced when it does).
bool isSecureStorageBypassedOrDisabled();

// The stored identifier; empty when none is stored. The second form takes
// the value of login.securestore to go by.
usererr::Result<std::string> getSessionIDIfFound();
usererr::Result<std::string> getSessionIDIfFound(const file::storage& files,
                                                 bool secureStorageEnabled);
// Stores a non-empty identifier, removes the stored one for an empty one;
// the second form takes the value of login.securestore to go by.
usererr::MaybeError saveOrDeleteSessionID(std::string_view sessionID);
usererr::MaybeError saveOrDeleteSessionID(const file::storage& files, bool secureStorageEnabled,
                                          std::string_view sessionID);

usererr::MaybeError addSessionID(std::string_view key, std::string_view sessionID);
usererr::MaybeError addSessionID(const file::storage& files, std::string_view key,
                                 std::string_view sessionID);
usererr::MaybeError removeSessionID(std::string_view key);
usererr::MaybeError removeSessionID(const file::storage& files, std::string_view key);
usererr::MaybeError saveSessionIDInCache(std::string_view sessionID);
usererr::MaybeError saveSessionIDInCache(const file::storage& files, std::string_view sessionID);
usererr::Result<std::string> getSessionIDFromCacheIfFound();
usererr::Result<std::string> getSessionIDFromCacheIfFound(const file::storage& files);

// The host name of a URL: between "//" and the next "/", "?" or "#", without
// user information, port and IPv6 brackets.
std::string HostNameOf(std::string_view url);

}  // namespace zorv::configuration
