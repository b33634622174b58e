#pragma once

#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

namespace zorv::format::jsonutil {

// The output of the "--jq" option: `expression` run on the JSON text `json`
// (the answer as "--format json" prints it) by the same engine as the
// renderings' queries, each result on a line of its own as the jq command
// prints it with -r: texts as they are, everything else as JSON indented by
// two blanks. No result gives the empty text. An answer that is not JSON, an
// expression that does not compile and a result that is an error of the
// engine (a failing filter, the engine's budget) are user errors with the
// engine's message; the results before an error are not shown.
usererr::Result<std::string> FilterOutput(std::string_view json, const std::string& expression);

}  // namespace zorv::format::jsonutil
