#pragma once

#include "support/result/result.h"

namespace zorv::help {

// The client overview shown when zorv runs without a command, for a logged-in
// user: title and usage, with --info the client and target information, the
// documentation block and tips on targets, feedback and general help.
result::RunResult BuildInfo();

// The same for nobody logged in: the first tip tells how to log in.
result::RunResult BuildInfoWithLoginHint();

// The product and version line.
result::RunResult BuildVersionInfo();

}  // namespace zorv::help
