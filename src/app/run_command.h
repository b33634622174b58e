#pragma once

#include "command/execution/execution.h"
#include "run/context.h"
#include "storage/configuration/configuration.h"
#include "support/lexer/lexer.h"
#include "support/result/result.h"

namespace zorv::app {

// Runs one server command whose definition was found: compatibility check,
// parameter preparation, the request, the response mapping and the rendering.
result::RunResult runCommand(const run::Context& ctx, command::lexer::Lexer& lex,
                             command::Execution& execution);

// The trace form of a response mapping entry, in the style of a printed
// record: {[200 201] success [{table  . [{ID .id}] [] false}]}.
std::string MappingEntryForTrace(const command::ResponseMappingEntry& entry);

}  // namespace zorv::app
