#pragma once

#include <string>
#include <vector>

#include "support/result/result.h"

namespace zorv::app {

// Runs one command line (the words after the program name) and returns its
// result; the entry point prints it and exits with its code.
result::RunResult Run(const std::vector<std::string>& args);

}  // namespace zorv::app
