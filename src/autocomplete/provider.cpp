#include "autocomplete/provider.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "autocomplete/candidates.h"
#include "autocomplete/enablement/enablement.h"
#include "command/cache/cache.h"
#include "storage/configuration/configuration.h"

namespace zorv::autocomplete {
namespace {

// Whether all of text was written.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool isPowershell(std::string_view shellType) {
  return shellType == "powershell" || shellType == "pwsh";
}

}  // namespace

void writeAutocompleteAndExit(std::string_view text) {
  // An answer that did not reach the shell whole is no answer.
  std::exit(writeAll(STDOUT_FILENO, text) ? 0 : 1);
}

void writeErrorAndExit(std::string_view message) {
  (void)writeAll(STDERR_FILENO, message);
  std::exit(1);
}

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
  const completionArgument argument = parseCompletionArgument(*last);
  switch (argument.kind) {
    case completionArgument::Kind::Init:
      writeAutocompleteAndExit(argument.script);
    case completionArgument::Kind::Invalid:
      writeErrorAndExit(argument.errorText);
    case completionArgument::Kind::Complete:
      break;
  }
  initialized.provider = Provider(argument.shellType, argument.wordToComplete);
  return initialized;
}

void Provider::ShowActionsAndOptions(const run::Context& ctx, std::string_view action,
                                     bool hideOptions) const {
  auto metadata = command::cache::GetMetadataCachePreferred(ctx.configuration.ServerURL());
  if (!metadata.ok()) writeErrorAndExit(metadata.error().Message());
  writeAutocompleteAndExit(
      toOutput(shellType_, getActionsAndOptions(&*metadata, action, hideOptions)));
}

result::RunResult Provider::ShowQualifiedTypes(const run::Context& ctx, std::string_view action,
                                               std::string_view typeWord) const {
  auto metadata = command::cache::GetMetadataCachePreferred(ctx.configuration.ServerURL());
  if (!metadata.ok()) return result::Error(metadata.error()).Build();
  writeAutocompleteAndExit(toOutput(shellType_, getQualifiedTypes(&*metadata, action, typeWord)));
}

void Provider::ShowParameters(const std::map<std::string, command::Parameter>& parameters,
                              const std::vector<std::string>& words, bool isClientCommand) const {
  writeAutocompleteAndExit(toComplexOutput(
      shellType_, getParameterItems(parameters, words, isClientCommand, isPowershell(shellType_))));
}

void Provider::ShowIncompleteOptionContinuations(std::string_view key) const {
  writeAutocompleteAndExit(toOutput(shellType_, getOptionContinuations(key)));
}

void Provider::Migrate(const run::Context& ctx) const {
  if (isActive_ || ctx.configuration.AutocompleteShells().empty()) return;
  (void)enablement::Migrate(ctx.configuration);
}

}  // namespace zorv::autocomplete
