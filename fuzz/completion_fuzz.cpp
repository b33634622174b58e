// The completion argument and the candidate lists it leads to, against the
// sandbox's shipped catalogue and the client commands. The input's first byte
// chooses the command whose parameters are offered; the rest, split at NUL,
// is the completion argument and the words typed before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "autocomplete/candidates.h"
#include "command/clientregistry/registry.h"
#include "command/load.h"
#include "fuzz_support.h"

namespace {

using namespace zorv;

struct Parameters {
  std::map<std::string, command::Parameter> parameters;
  bool isClientCommand = false;
};

void addParameters(const std::map<std::string, command::Group>& groups, bool isClientCommand,
                   std::vector<Parameters>& out) {
  for (const auto& [groupName, group] : groups) {
    for (const auto& [typeName, type] : group.ObjectTypes) {
      for (const auto& [action, cmd] : type.Commands) {
        usererr::Result<const command::Definition*> definition = cmd.Get();
        if (definition) out.push_back({(*definition)->Parameters, isClientCommand});
      }
    }
  }
}

struct Catalogue {
  command::Metadata metadata;
  std::vector<Parameters> commands;
};

const Catalogue& catalogue() {
  static const Catalogue c = [] {
    Catalogue loaded;
    usererr::Result<command::Metadata> metadata = command::LoadMetadata(
        command::PaddedText(fuzz::ReadSourceFile("sandbox/seed/catalogue.json")));
    if (!metadata) std::abort();
    loaded.metadata = std::move(*metadata);
    addParameters(loaded.metadata.Groups, false, loaded.commands);
    addParameters(clientcommands::GetClientCommands().Groups, true, loaded.commands);
    return loaded;
  }();
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Catalogue& c = catalogue();
  std::vector<std::string> words = fuzz::SplitWords(fuzz::AsText(data + 1, size - 1), 16);
  const std::string argument = "--autocomplete=" + words.front();
  words.erase(words.begin());

  ZORV_FUZZ_CHECK(autocomplete::IsCompletionArgument(argument) == (argument.size() > 13));
  const autocomplete::CompletionArgument parsed = autocomplete::ParseCompletionArgument(argument);
  if (parsed.kind != autocomplete::CompletionArgument::Kind::Complete) return 0;

  const std::string& word = parsed.wordToComplete;
  const std::string& shell = parsed.shellType;
  (void)autocomplete::toOutput(
      shell, autocomplete::GetActionsAndOptions(&c.metadata, word, (data[0] & 1) != 0));
  const std::string action = words.empty() ? word : words.front();
  (void)autocomplete::toOutput(shell, autocomplete::GetQualifiedTypes(&c.metadata, action, word));
  (void)autocomplete::toOutput(shell, autocomplete::GetQualifiedTypes(nullptr, action, word));
  (void)autocomplete::toOutput(shell, autocomplete::GetOptionContinuations(word));
  const Parameters& chosen = c.commands[data[0] % c.commands.size()];
  (void)autocomplete::toComplexOutput(
      shell, autocomplete::GetParameterItems(chosen.parameters, words, chosen.isClientCommand,
                                             (data[0] & 2) != 0));
  return 0;
}
