#pragma once

#include "autocomplete/provider.h"
#include "run/context.h"
#include "support/lexer/lexer.h"
#include "support/result/result.h"

namespace zorv::app {

// The dispatch of a completion request: decides which kind of word is being
// completed (action, qualified type, parameter) and lets the provider answer,
// which ends the process. Returns only when there is nothing to offer (an
// empty result) or the catalogue for qualified types cannot be had.
result::RunResult doRunAutocomplete(const run::Context& ctx, command::lexer::Lexer& lex,
                                    const autocomplete::Provider& provider);

}  // namespace zorv::app
