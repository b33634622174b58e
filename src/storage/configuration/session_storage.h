#pragma once

#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

// Keeps the session identifier between runs: in the credential store under
// the default server's host name followed by ":session" and the
// configuration's hash, or, when the store is disabled by the setting
// login.securestore or fails, in the session file of the cache folder. A
// session file is removed once the store holds the session or has removed
// it. The trace names the key and the path, never the identifier.
namespace zorv::configuration {

// The service name of stored sessions.
std::string sessionServiceName();
// The key of this configuration's session.
std::string getSessionIDKey();

// Whether the setting turns the credential store off (traced when it does).
bool isSecureStorageBypassedOrDisabled();

// The stored identifier; empty when none is stored. The second form takes
// the value of login.securestore to go by.
usererr::Result<std::string> getSessionIDIfFound();
usererr::Result<std::string> getSessionIDIfFound(bool secureStorageEnabled);
// Stores a non-empty identifier, removes the stored one for an empty one.
usererr::MaybeError saveOrDeleteSessionID(std::string_view sessionID);

usererr::MaybeError addSessionID(std::string_view key, std::string_view sessionID);
usererr::MaybeError removeSessionID(std::string_view key);
usererr::MaybeError saveSessionIDInCache(std::string_view sessionID);
usererr::Result<std::string> getSessionIDFromCacheIfFound();

// The host name of a URL: between "//" and the next "/", "?" or "#", without
// user information, port and IPv6 brackets.
std::string hostNameOf(std::string_view url);

}  // namespace zorv::configuration
