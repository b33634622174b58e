#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command/metadata.h"
#include "run/context.h"
#include "support/result/result.h"

namespace zorv::help {

// The page for the words of a help request (without "help" and a trailing
// "--help"; only the first two words count): a group or group alias, a
// qualified object type with aliases, an object type of the client
// commands, a server or client command, an action, or an object type
// without (or with a wrong) group, which gets the no-help-available answer
// (exit code 2). Nothing when the words name nothing; the caller then shows
// the general help.
std::optional<result::RunResult> ShowParameterizedHelp(const command::Metadata& metadata,
                                                       const std::vector<std::string>& words);

// A whole explicit help request: the catalogue of the configured server,
// else the cached one (the error stream is told so), else the failure with
// the support hint for the default server (exit code 1); then the page for
// the words, or the command list when all commands are wanted, or the
// general help (with a login tip when nobody is logged in). The catalogue
// downloaded here is stored in the cache that commands use.
result::RunResult ShowExplicitHelp(const run::Context& ctx, const std::vector<std::string>& words,
                                   bool all);

}  // namespace zorv::help
