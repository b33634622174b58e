#pragma once

#include "support/result/result.h"

// The version command.
namespace zorv::clientcommands {

// version: the product and version line.
result::RunResult runVersion();

}  // namespace zorv::clientcommands
