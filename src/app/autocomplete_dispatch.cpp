#include "app/autocomplete_dispatch.h"

#include "app/dispatch.h"
#include "command/cache/cache.h"
#include "storage/configuration/configuration.h"
#include "support/options/options.h"

namespace zorv::app {
namespace {

std::optional<std::string> takeValue(command::lexer::Lexer& lex) {
  if (!lex.FirstMayBeValue()) return std::nullopt;
  return lex.PopValue();
}

// Whether the next word is the last one and the one being completed: then it
// is completed as a qualified type, not taken as a client object type. A word
// that begins with "-" is a partly typed option, never a type: it goes to the
// parameters of the client command.
bool nextIsTypeBeingCompleted(const command::lexer::Lexer& lex,
                              const autocomplete::Provider& provider) {
  return lex.Words().size() == 1 && !lex.Words().front().starts_with('-') &&
         provider.IsWordCompletionActive(lex.Words().front());
}

}  // namespace

result::RunResult doRunAutocomplete(const run::Context& ctx, command::lexer::Lexer& lex,
                                    const autocomplete::Provider& provider) {
  std::optional<std::string> action = takeValue(lex);
  if (!action || provider.IsWordCompletionActive(*action)) {
    return provider.ShowActionsAndOptions(ctx, action.value_or(""), false);
  }
  if (*action == options::kHelpActionWord) {
    if (lex.Empty()) return provider.ShowActionsAndOptions(ctx, "", true);
    action = takeValue(lex).value_or("");
    if (provider.IsWordCompletionActive(*action)) {
      return provider.ShowActionsAndOptions(ctx, *action, true);
    }
  }

  if (!nextIsTypeBeingCompleted(lex, provider)) {
    if (auto exec = getClientCommand(*action, lex)) {
      return provider.ShowParameters(exec->Definition().Parameters, lex.RetrieveCommandLine(),
                                     true);
    }
  }

  const std::optional<std::string> qualifiedType = takeValue(lex);
  if (!qualifiedType || provider.IsWordCompletionActive(*qualifiedType)) {
    return provider.ShowQualifiedTypes(ctx, *action, qualifiedType.value_or(""));
  }

  auto metadata =
      ctx.metadata.GetMetadataCachePreferredFor(ctx.configuration.ServerURL(), *qualifiedType);
  if (metadata.ok()) {
    const command::CommandLookup found = metadata->FindCommand(*action, *qualifiedType);
    if (found.found && found.definition != nullptr) {
      return provider.ShowParameters(found.definition->Parameters, lex.RetrieveCommandLine(),
                                     false);
    }
  }
  return result::Ok("").Build();
}

}  // namespace zorv::app
