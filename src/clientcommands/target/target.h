#pragma once

#include <string>
#include <vector>

#include "command/execution/accessor.h"
#include "run/context.h"
#include "storage/configuration/records.h"
#include "support/result/result.h"
#include "support/usererr/usererr.h"

// The target command: sets the global account, directory or subaccount that
// later commands run in, directly by parameter, by walking the hierarchy, by
// choosing from the whole hierarchy, and chooses favorite global accounts.
namespace zorv::clientcommands {

result::RunResult runTarget(const run::Context& ctx,
                            const command::ParameterValueAccessor& parameterValues);

result::RunResult runTargetByParameters(const run::Context& ctx,
                                        const command::ParameterValueAccessor& parameterValues);
result::RunResult runNavigationalInteractiveTarget(const run::Context& ctx);
result::RunResult runWholeHierarchyInteractiveTarget(const run::Context& ctx);
result::RunResult runSetFavoritesInteractiveTarget(const run::Context& ctx);

// Package internals, exposed for their tests.

// Replaces the first entry of the server by the new one, or removes it when
// the new one selects nothing; appends a new entry that selects something.
std::vector<configuration::Favorites> MergeFavorites(std::vector<configuration::Favorites> stored,
                                                     const configuration::Favorites& chosen);

usererr::Result<std::vector<configuration::GlobalAccount>> DecodeGlobalAccountList(
    const std::string& body);

}  // namespace zorv::clientcommands
