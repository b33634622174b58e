#pragma once

#include <string>

#include "support/result/result.h"

namespace zorv::help {

// The three endings of a help page.
// The page as output, exit code 0, no status word.
result::RunResult successResult(std::string page);
// The page as error text, exit code 1.
result::RunResult errorResult(std::string page);
// The page as error text, exit code 2.
result::RunResult failureResult(std::string page);

}  // namespace zorv::help
