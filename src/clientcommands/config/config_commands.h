#pragma once

#include <map>
#include <string>

#include "run/context.h"
#include "support/result/result.h"

namespace zorv::command {
class ParameterValueAccessor;
}

// The configuration commands: list, set and reset config.
namespace zorv::clientcommands {

// list config: a table of every setting with its current value, a
// "(default)" marker and its description with the valid values.
result::RunResult runList(const run::Context& ctx);
// set config: changes the settings given; the tip to list them on the error
// stream.
result::RunResult runSet(const run::Context& ctx,
                         const command::ParameterValueAccessor& parameterValues);
// reset config: sets the settings given, or all with --all, back to their
// defaults; the tip to list them on the error stream.
result::RunResult runReset(const run::Context& ctx,
                           const command::ParameterValueAccessor& parameterValues);
// The first key of each set config parameter mapped to the first line of its
// help description.
std::map<std::string, std::string> getParameterKeyToHelpDescription();

}  // namespace zorv::clientcommands
