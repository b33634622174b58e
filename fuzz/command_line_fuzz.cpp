// The command-line lexer and the reading of parameter values against a fixed
// catalogue: the sandbox's shipped catalogue and the client commands. The
// first byte chooses the command, the rest are its words, split at NUL.
// Prompts are answered with a cancellation; file arguments are read as plain
// values (the fuzzer names no files).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "command/clientregistry/registry.h"
#include "command/execution/execution.h"
#include "command/load.h"
#include "fuzz_support.h"
#include "storage/configuration/mutable_configuration.h"
#include "storage/configuration/settings/settings.h"

namespace {

using namespace zorv;

struct CatalogueCommand {
  std::string action;
  std::string qualifiedType;
  bool isClientCommand = false;
  command::Definition definition;
};

void addCommands(const std::map<std::string, command::Group>& groups, bool isClientCommand,
                 std::vector<CatalogueCommand>& out) {
  for (const auto& [groupName, group] : groups) {
    for (const auto& [typeName, type] : group.ObjectTypes) {
      for (const auto& [action, cmd] : type.Commands) {
        usererr::Result<const command::Definition*> definition = cmd.Get();
        if (!definition) continue;
        CatalogueCommand c{action, command::JoinQualifiedType(groupName, typeName), isClientCommand,
                           **definition};
        for (auto& [name, parameter] : c.definition.Parameters) parameter.ArgumentMode.clear();
        out.push_back(std::move(c));
      }
    }
  }
}

const std::vector<CatalogueCommand>& commands() {
  static const std::vector<CatalogueCommand> all = [] {
    std::vector<CatalogueCommand> list;
    usererr::Result<command::Metadata> metadata = command::LoadMetadata(
        command::PaddedText(fuzz::ReadSourceFile("sandbox/seed/catalogue.json")));
    if (!metadata) std::abort();
    addCommands(metadata->Groups, false, list);
    addCommands(clientcommands::GetClientCommands().Groups, true, list);
    return list;
  }();
  return all;
}

// A target down to a subaccount below two directories, default settings.
const configuration::mutableConfiguration& targetConfiguration() {
  static const std::unique_ptr<configuration::mutableConfiguration> config = [] {
    auto c = std::make_unique<configuration::mutableConfiguration>();
    c->file.TARGETHIERARCHY = std::vector<configuration::TargetHierarchyItem>{
        {"globalaccount", "ga-sub", "ga-guid", "Global", std::nullopt},
        {"directory", "", "dir-auth", "Auth", std::vector<std::string>{"AUTHORIZATIONS"}},
        {"directory", "", "dir-1", "Dir 1", std::vector<std::string>{}},
        {"subaccount", "sa-sub", "sa-1", "Sub 1", std::nullopt},
    };
    c->file.SETTINGS.emplace();
    for (const configuration::settings::Setting* s : configuration::settings::Settings()) {
      (*c->file.SETTINGS)[s->PersistenceKey()] = "default";
    }
    return c;
  }();
  return *config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  configuration::settings::Init();
  const std::vector<CatalogueCommand>& all = commands();
  const CatalogueCommand& chosen = all[data[0] % all.size()];
  command::Execution execution(chosen.action, chosen.qualifiedType, chosen.isClientCommand,
                               chosen.definition);
  command::lexer::Lexer lexer(fuzz::SplitWords(fuzz::AsText(data + 1, size - 1)));
  command::ExecutionServices services;
  services.configuration = &targetConfiguration();
  services.ask = [](const input::Prompt&) -> usererr::Result<std::string> {
    return usererr::NewCanceledS("canceled");
  };
  usererr::Result<command::ParameterValueAccessor> values =
      execution.ReadParameterValues(lexer, services);
  if (values) {
    (void)execution.replaceParameterPlaceholders("{subaccount} {&subaccount} {globalAccount}",
                                                 *values);
  }
  return 0;
}
