#pragma once

#include <map>
#include <string>

#include "command/metadata.h"
#include "run/context.h"
#include "support/result/result.h"
#include "support/usererr/usererr.h"

namespace zorv::help {

// Groups of commands by name, as the client command registry holds them.
using CommandGroups = std::map<std::string, command::Group>;

// The page for an action and a qualified type (empty when no type word
// followed the action) that name no command. It offers the commands whose
// names or summaries contain what was typed and, when both words have at
// least 3 bytes, up to five commands of the action most similar to the one
// typed, closest qualified type first. Hidden commands are never offered.
// The catalogue is the cached one, else the one of the configured server;
// clientCommands are the groups of the client command registry. Exit code 2;
// without any catalogue a short page with exit code 1.
result::RunResult BuildInvalidCommandHelp(const run::Context& ctx, const std::string& action,
                                          const std::string& qualifiedType,
                                          const CommandGroups& clientCommands);

// The same page with the catalogue given, or the error that prevented
// getting one.
result::RunResult BuildInvalidCommandHelp(const std::string& action,
                                          const std::string& qualifiedType,
                                          const usererr::Result<command::Metadata>& metadata,
                                          const CommandGroups& clientCommands);

}  // namespace zorv::help
