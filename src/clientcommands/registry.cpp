#include "clientcommands/registry.h"

#include <string>

#include "clientcommands/definitions.h"
#include "command/decode.h"
#include "support/json/json.h"
#include "support/usererr/usererr.h"

namespace zorv::clientcommands {
namespace {

const std::string kGroupName;

// A text member of the definition's top level, its key matched ignoring
// letter case; empty when absent or null.
std::string topLevelText(const json::Value& document, std::string_view key) {
  const json::Value* value = document.FindIgnoreCase(key);
  if (value == nullptr || !value->IsString()) return "";
  return value->AsString();
}

[[noreturn]] void undecodable(size_t index, const usererr::Error& error) {
  std::string text =
      "client command definition " + std::to_string(index) + " cannot be read: " + error.Message();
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
  // The registry holds decoded definitions only.
  auto definition = command->second.Get();
  return definition ? *definition : nullptr;
}

ClientMetadata GetClientCommands() {
  ClientMetadata registry;
  command::Group& group = registry.Groups[kGroupName];
  const auto texts = commandDefinitions();
  for (size_t index = 0; index < texts.size(); ++index) {
    const std::string text(texts[index]);
    auto document = json::Parse(text);
    if (!document) undecodable(index, document.error());
    auto definition = command::DecodeDefinition(text);
    if (!definition) undecodable(index, definition.error());
    definition->Index = static_cast<int>(index);
    definition->WaitConfiguration = {};
    // A missing object type files the command under the empty name.
    command::ObjectType& objectType = group.ObjectTypes[topLevelText(*document, "objecttype")];
    objectType.Commands[topLevelText(*document, "action")] =
        command::Command(std::move(*definition));
  }
  return registry;
}

}  // namespace zorv::clientcommands
