#pragma once

#include <string>
#include <utility>
#include <vector>

#include "command/definition.h"
#include "command/execution/execution.h"

namespace zorv::help {

// The usage text of one command, already styled with the current theme.
// For a command this client still runs: "Usage: zorv [OPTIONS] ACTION", the
// qualified type when there is one, and one item per visible parameter in
// parameter order (optional ones in brackets). For a discontinued command
// the not-available line, an empty line and the compatibility message; for a
// not supported one the not-available line and the update notice with the
// download link. Several lines are joined with "\n".
std::string buildCommandUsage(const command::Execution& execution);

// The parameters of a definition by their Index; parameters with the same
// Index are kept in name order, so a definition with irregular indices still
// lists every parameter once.
std::vector<std::pair<std::string, const command::Parameter*>> ParametersInIndexOrder(
    const command::Definition& definition);

}  // namespace zorv::help
