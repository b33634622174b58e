#pragma once

#include <optional>
#include <string>

#include "command/execution/execution.h"
#include "run/context.h"
#include "support/lexer/lexer.h"
#include "support/result/result.h"

namespace zorv::app {

// The configuration location asked for by the user: "--config", else
// ZORV_CLIENTCONFIG when set (even empty), else empty for the default.
std::string getUserDefinedConfigLocation();

// The client command of the action word alone, or of the action word with
// the next word as object type (which is then consumed).
std::optional<command::Execution> getClientCommand(const std::string& action,
                                                   command::lexer::Lexer& lex);

// Writes the client information lines to the trace.
void LogClientInformation(const run::Context& ctx);

// Dispatches the command line after the global options: the version line,
// help, a client command or a server command.
result::RunResult doRun(const run::Context& ctx, command::lexer::Lexer& lex);

}  // namespace zorv::app
