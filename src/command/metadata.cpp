#include "command/metadata.h"

#include <algorithm>

namespace zorv::command {
namespace {

// The name under which a group or object type is known: its own name, else
// the name of the first entry that lists it as an alias.
template <typename Dictionary>
typename Dictionary::const_iterator findByNameOrAlias(const Dictionary& entries,
                                                      std::string_view name) {
  auto it = entries.find(std::string(name));
  if (it != entries.end()) return it;
  return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
    const auto& aliases = entry.second.Aliases;
    return std::find(aliases.begin(), aliases.end(), name) != aliases.end();
  });
}

}  // namespace

CommandLookup Metadata::FindCommand(std::string_view action, std::string_view qualifiedType) const {
  CommandLookup lookup;
  lookup.qualifiedType = std::string(qualifiedType);
  const auto [groupPart, objectPart] = SplitQualifiedType(qualifiedType);
  const auto group = findByNameOrAlias(Groups, groupPart);
  if (group == Groups.end()) return lookup;
  const auto& objectTypes = group->second.ObjectTypes;
  const auto objectType = findByNameOrAlias(objectTypes, objectPart);
  if (objectType == objectTypes.end()) return lookup;
  const auto& commands = objectType->second.Commands;
  const auto command = commands.find(std::string(action));
  if (command == commands.end()) return lookup;
  lookup.qualifiedType = JoinQualifiedType(group->first, objectType->first);
  auto definition = command->second.Get();
  if (!definition.ok()) {
    lookup.error = definition.error();
    return lookup;
  }
  lookup.definition = *definition;
  lookup.found = true;
  return lookup;
}

std::pair<std::string, std::string> SplitQualifiedType(std::string_view qualifiedType) {
  const auto slash = qualifiedType.find('/');
  if (slash == std::string_view::npos) return {std::string(qualifiedType), std::string()};
  return {std::string(qualifiedType.substr(0, slash)),
          std::string(qualifiedType.substr(slash + 1))};
}

std::string JoinQualifiedType(std::string_view group, std::string_view object) {
  if (group.empty()) return std::string(object);
  std::string joined;
  joined.reserve(group.size() + 1 + object.size());
  joined.append(group).append("/").append(object);
  return joined;
}

}  // namespace zorv::command
