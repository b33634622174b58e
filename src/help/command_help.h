#pragma once

#include <string>

#include "command/execution/execution.h"
#include "support/result/result.h"

namespace zorv::help {

// The help page of one command, server or client: title, usage and the
// description of buildCommandDescription; exit code 0.
result::RunResult BuildCommandHelp(const command::Execution& execution);

// The part of the command help below the usage, possibly empty: for a
// compatible command its summary and the update notice; for one that is
// not supported or discontinued nothing (the usage says it all); otherwise
// the summary, description, warning, parameter table, further
// documentation, examples, see-also list and tips, each when it has content.
std::string buildCommandDescription(const command::Execution& execution);

}  // namespace zorv::help
