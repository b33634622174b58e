#pragma once

#include <string>

#include "run/context.h"
#include "support/lexer/lexer.h"
#include "support/result/result.h"

namespace zorv::app {

// Finds the server command of the action word and the qualified type that
// follows it in the catalogue of the configured server and runs it.
result::RunResult RunServerCommand(const run::Context& ctx, const std::string& action,
                                   command::lexer::Lexer& lex);

}  // namespace zorv::app
