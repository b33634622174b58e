#pragma once

#include "run/context.h"
#include "storage/configuration/configuration.h"
#include "support/result/result.h"

// The logout command.
namespace zorv::clientcommands {

// logout: ends the session at the server and removes the user-related data
// from the configuration.
result::RunResult runLogout(const run::Context& ctx);
// The session must belong to a global account subdomain; a failure otherwise.
usererr::MaybeError checkCurrentLoginConfiguration(const configuration::Reader& cfg);
// Empties target, user, identity provider, session and authentication, and
// saves; server URL, trusted URLs, favorites, autocomplete and settings stay.
usererr::MaybeError cleanLoginConfiguration(configuration::ReadWriter& cfg);
result::RunResultBuilder successfulLogout(configuration::ReadWriter& cfg);
result::RunResultBuilder successfulImplicitLogout(configuration::ReadWriter& cfg);

}  // namespace zorv::clientcommands
