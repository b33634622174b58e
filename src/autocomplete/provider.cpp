#include "autocomplete/provider.h"

#include "autocomplete/candidates.h"
#include "autocomplete/enablement/enablement.h"
#include "command/cache/cache.h"
#include "storage/configuration/configuration.h"

namespace zorv::autocomplete {
InitializedProvider InitProvider(const std::vector<std::string>& words) {
  InitializedProvider initialized;
  const std::string* last = nullptr;
  for (const std::string& word : words) {
    if (IsCompletionArgument(word)) {
      last = &word;
    } else {
      initialized.words.push_back(word);
    }
  }
  if (last == nullptr) return initialized;
  const CompletionArgument argument = ParseCompletionArgument(*last);
  switch (argument.kind) {
    case CompletionArgument::Kind::Init:
      initialized.answer = result::Answer(std::string(argument.script)).Build();
      break;
    case CompletionArgument::Kind::Invalid:
      initialized.answer = result::AnswerError(argument.errorText).Build();
      break;
    case CompletionArgument::Kind::Complete:
      initialized.provider = Provider(argument.shellType, argument.wordToComplete);
      break;
  }
  return initialized;
}

result::RunResult Provider::ShowActionsAndOptions(const run::Context& ctx, std::string_view action,
                                                  bool hideOptions) const {
  auto metadata = ctx.metadata.GetMetadataCachePreferred(ctx.configuration.ServerURL());
  if (!metadata.ok()) return result::AnswerError(metadata.error().Message()).Build();
  return result::Answer(toOutput(shellType_, GetActionsAndOptions(&*metadata, action, hideOptions)))
      .Build();
}

result::RunResult Provider::ShowQualifiedTypes(const run::Context& ctx, std::string_view action,
                                               std::string_view typeWord) const {
  auto metadata = ctx.metadata.GetMetadataCachePreferred(ctx.configuration.ServerURL());
  if (!metadata.ok()) return result::Error(metadata.error()).Build();
  return result::Answer(toOutput(shellType_, GetQualifiedTypes(&*metadata, action, typeWord)))
      .Build();
}

result::RunResult Provider::ShowParameters(
    const std::map<std::string, command::Parameter>& parameters,
    const std::vector<std::string>& words, bool isClientCommand) const {
  // PowerShell and fish show the description as it is written.
  const bool raw = shellType_ == "powershell" || shellType_ == "pwsh" || shellType_ == "fish";
  return result::Answer(toComplexOutput(shellType_,
                                        GetParameterItems(parameters, words, isClientCommand, raw)))
      .Build();
}

result::RunResult Provider::ShowIncompleteOptionContinuations(std::string_view key) const {
  return result::Answer(toOutput(shellType_, GetOptionContinuations(key))).Build();
}

void Provider::Migrate(const run::Context& ctx) const {
  if (isActive_ || ctx.configuration.AutocompleteShells().empty()) return;
  (void)enablement::Migrate(ctx.configuration);
}

}  // namespace zorv::autocomplete
