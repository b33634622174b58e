#pragma once

#include <string>

#include "command/lexer/lexer.h"
#include "support/result/result.h"

namespace zorv::app {

// The configuration location asked for by the user: "--config", else
// ZORV_CLIENTCONFIG when set (even empty), else empty for the default.
std::string getUserDefinedConfigLocation();

// Writes the client information lines to the trace.
void logClientInformation();

// Dispatches the command line after the global options: the version line,
// help, a client command or a server command.
result::RunResult doRun(command::lexer::Lexer& lex);

}  // namespace zorv::app
