#pragma once

#include "command/metadata.h"
#include "support/result/result.h"

namespace zorv::help {

// The general help: title and usage, the actions, the groups, example help
// calls, the client commands, the options and the documentation links.
result::RunResult BuildGeneralHelp(const command::Metadata& metadata);
// The same with a tip on how to log in, for nobody logged in.
result::RunResult BuildGeneralHelpWithLoginTip(const command::Metadata& metadata);

// Every visible command by object type ("zorv help all"), with the client
// commands, the options, the documentation links, the tips and the notice
// that explains the markers of compatible and not supported commands.
result::RunResult BuildCommandListHelp(const command::Metadata& metadata);
// The same with a tip on how to log in, for nobody logged in.
result::RunResult BuildCommandListHelpWithLoginTip(const command::Metadata& metadata);

}  // namespace zorv::help
