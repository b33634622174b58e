#include "command/clientregistry/registry.h"

#include <string>

#include "command/clientregistry/definitions.h"
#include "command/load.h"
#include "support/usererr/usererr.h"

namespace zorv::clientcommands {
namespace {

const std::string kGroupName;

[[noreturn]] void undecodable(std::string_view what, const usererr::Error& error) {
  std::string text = std::string(what) + " cannot be read: " + error.Message();
  for (const usererr::Error* cause = error.Cause(); cause != nullptr; cause = cause->Cause()) {
    text += ": " + cause->Message();
  }
  usererr::InternalError(text);
}

}  // namespace

const std::map<std::string, command::ObjectType>& ClientMetadata::GetObjectTypes() const {
  static const std::map<std::string, command::ObjectType> none;
  auto group = Groups.find(kGroupName);
  return group == Groups.end() ? none : group->second.ObjectTypes;
}

const std::map<std::string, command::Command>* ClientMetadata::listCommands(
    std::string_view objectTypeName) const {
  const auto& objectTypes = GetObjectTypes();
  auto objectType = objectTypes.find(std::string(objectTypeName));
  return objectType == objectTypes.end() ? nullptr : &objectType->second.Commands;
}

const command::Definition* ClientMetadata::findClientCommand(
    std::string_view actionName, std::string_view objectTypeName) const {
  const auto* commands = listCommands(objectTypeName);
  if (commands == nullptr) return nullptr;
  auto command = commands->find(std::string(actionName));
  if (command == commands->end()) return nullptr;
  // Each definition is decoded when it is first asked for.
  auto definition = command->second.Get();
  if (!definition) {
    undecodable("client command definition " + std::to_string(command->second.Index()),
                definition.error());
  }
  return *definition;
}

ClientMetadata GetClientCommands() {
  auto catalogue = command::LoadMetadata(CommandCatalogue());
  if (!catalogue) undecodable("the client command catalogue", catalogue.error());
  ClientMetadata registry;
  registry.Groups = std::move(catalogue->Groups);
  registry.Groups.try_emplace(kGroupName);
  return registry;
}

}  // namespace zorv::clientcommands
