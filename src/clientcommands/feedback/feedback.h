#pragma once

#include <string>

#include "run/context.h"
#include "support/result/result.h"

// The feedback command.
namespace zorv::clientcommands {

// feedback: opens the survey page of the configured server in the browser.
result::RunResult runFeedback(const run::Context& ctx);
// The survey address: the server URL, "/feedback/" and the version segment.
std::string FeedbackURL(const std::string& serverURL);

}  // namespace zorv::clientcommands
