#pragma once

#include <string>

#include "support/result/result.h"

namespace zorv::help {

// The page for a global option that cannot be used: "<prefix>: <key>", the
// usage line, the option list and a hint to the help; exit code 1.
result::RunResult BuildInvalidClientOptionHelp(const std::string& key, const std::string& prefix);

}  // namespace zorv::help
