#pragma once

#include "run/context.h"
#include "support/result/result.h"

namespace zorv::help {

// The client overview shown when zorv runs without a command, for a logged-in
// user: title and usage, with --info the client and target information, the
// documentation block and tips on targets, feedback and general help.
result::RunResult BuildInfo(const run::Context& ctx);

// The same for nobody logged in: the first tip tells how to log in.
result::RunResult BuildInfoWithLoginHint(const run::Context& ctx);

// The product and version line.
result::RunResult BuildVersionInfo();

}  // namespace zorv::help
