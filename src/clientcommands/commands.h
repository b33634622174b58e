#pragma once

#include <map>
#include <string>

#include "configuration/configuration.h"
#include "result/result.h"

namespace zorv::command {
class ParameterValueAccessor;
}

// The client commands that run inside this package. Each returns the run
// result of its command.
namespace zorv::clientcommands {

// list config: a table of every setting with its current value, a
// "(default)" marker and its description with the valid values.
result::RunResult runList();
// set config: changes the settings given; the tip to list them on the error
// stream.
result::RunResult runSet(const command::ParameterValueAccessor& parameterValues);
// reset config: sets the settings given, or all with --all, back to their
// defaults; the tip to list them on the error stream.
result::RunResult runReset(const command::ParameterValueAccessor& parameterValues);
// The first key of each set config parameter mapped to the first line of its
// help description.
std::map<std::string, std::string> getParameterKeyToHelpDescription();

// logout: ends the session at the server and removes the user-related data
// from the configuration.
result::RunResult runLogout();
// The session must belong to a global account subdomain; a failure otherwise.
usererr::MaybeError checkCurrentLoginConfiguration(const configuration::Reader& cfg);
// Empties target, user, identity provider, session and authentication, and
// saves; server URL, trusted URLs, favorites, autocomplete and settings stay.
usererr::MaybeError cleanLoginConfiguration(configuration::ReadWriter& cfg);
result::RunResultBuilder successfulLogout(configuration::ReadWriter& cfg);
result::RunResultBuilder successfulImplicitLogout(configuration::ReadWriter& cfg);

// feedback: opens the survey page of the configured server in the browser.
result::RunResult runFeedback();
// The survey address: the server URL, "/feedback/" and the version segment.
std::string feedbackURL(const std::string& serverURL);

// version: the product and version line.
result::RunResult runVersion();

}  // namespace zorv::clientcommands
