#pragma once

#include <string>

#include "command/execution/execution.h"
#include "support/result/result.h"

// The pages with which the run of a command ends before it reaches the
// server.
namespace zorv::help {

// The reason why the parameters could not be read or are not valid, an empty
// line and the command's usage; exit code 1.
result::RunResult BuildInvalidParameterHelp(const std::string& message,
                                            const command::Execution& execution);

// "You are currently not logged in." and tips on logging in and on the
// general help; exit code 2.
result::RunResult BuildNotLoggedInError();

// An experimental command was called while experimental commands are
// switched off: the notice and how to switch them on; exit code 2.
result::RunResult BuildExperimentalCommandNotEnabledHelp();

}  // namespace zorv::help
