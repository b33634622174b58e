#pragma once

#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

namespace zorv::configuration {

// The version assumed for a file that names none.
inline constexpr std::string_view kVersionOfUnversionedFiles = "1.8.0";

// Accepts a file written by this client version or an older one; an empty
// fileVersion becomes "1.8.0"; a development client ("DEV") accepts every
// file. A file of a newer client is a failure (exit code 2); a version that
// is no semantic version is an error (exit code 1).
usererr::MaybeError checkClientVersion(std::string& fileVersion, std::string_view clientVersion,
                                       std::string_view path);

}  // namespace zorv::configuration
