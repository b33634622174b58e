#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command/cache/cache.h"
#include "run/context.h"
#include "storage/configuration/configuration.h"

// The client information block: server, user, configuration file,
// autocomplete start-up files, login state and target, one entry per line.
// Shown by the info page and written to the trace at start-up.
namespace zorv::interactive {

// Brings the cached command catalogue of the configured server up to date
// (a failure is only traced), then builds the client information.
std::vector<std::string> BuildClientInformationRefreshingMetadata(const run::Context& ctx);

// Brings the cached command catalogue of the configured server up to date; a
// failure is only traced.
void RefreshMetadataForInformation(const run::Context& ctx);

// The client information of the run's configuration, without asking the
// server.
std::vector<std::string> BuildClientInformation(const run::Context& ctx);

// The client information of the given configuration, with the server
// version stored in the commands cache.
std::vector<std::string> buildClientInformation(const configuration::Reader& cfg,
                                                command::cache::MetadataCache& metadata);

// The client information as JSON (see docs/json-output.md), indented by two
// blanks: client, server, user, configuration file, autocomplete entries,
// login state and target.
std::string BuildClientInformationJSON(const configuration::Reader& cfg,
                                       command::cache::MetadataCache& metadata);

// The mail of the logged-in user, "<mail> at <issuer>" when an issuer is
// stored; empty when nobody is known.
std::string makeUserInfo(const configuration::Reader& cfg);

}  // namespace zorv::interactive
