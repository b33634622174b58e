#pragma once

#include "result/result.h"

namespace zorv::app {

// Prints the run result to the two streams in the fixed order.
void processResult(const result::RunResult& r);

}  // namespace zorv::app
