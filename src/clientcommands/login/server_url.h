#pragma once

#include <string>
#include <string_view>

#include "storage/configuration/configuration.h"
#include "support/usererr/usererr.h"

// Settling the CLI server URL of a login.
namespace zorv::login {

// Interactive (no URL given on the command line): shows the product line and
// lets the user choose or type a server, then normalises the answer.
// Otherwise normalises the configured server URL. Stores the result as the
// configured server URL (not saved).
usererr::MaybeError DoGetServerURL(configuration::ReadWriter& cfg, bool interactive);

// Reduces what the user typed to scheme, host and port: "example.com" and
// "example.com:443" become https URLs, "localhost" and "localhost:8080" http
// URLs; path, query, fragment and user information are dropped. Fails for a
// text that is no URL, a scheme other than http and https, and a URL
// without host.
usererr::Result<std::string> sanitizeServerURL(std::string_view serverURL);

}  // namespace zorv::login
