#pragma once

#include <string>

#include "support/result/result.h"

// The feedback command.
namespace zorv::clientcommands {

// feedback: opens the survey page of the configured server in the browser.
result::RunResult runFeedback();
// The survey address: the server URL, "/feedback/" and the version segment.
std::string feedbackURL(const std::string& serverURL);

}  // namespace zorv::clientcommands
