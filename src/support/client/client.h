#pragma once

#include <string>
#include <string_view>

namespace zorv::client {

// The client version of this build, such as "1.0.0", or "DEV" for a
// development build.
std::string Version();

// The product's name: "Ostrel ZORV command line interface".
std::string ProductName();

// The product and version line shown by the version option and command and
// in help titles: "Ostrel ZORV command line interface (client v1.0.0)".
std::string ProductAndVersion();

// The version segment of every server path: "v" and the client version, or
// "v-1" for a development build.
std::string VersionWithPrefix();
// The version segment for the given version text.
std::string VersionWithPrefix(std::string_view version);

}  // namespace zorv::client
