#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/command.h"
#include "command/definition.h"
#include "support/usererr/usererr.h"

// The command catalogue: groups of object types whose actions are commands.
// Names (groups, aliases, object types, actions, parameters) are compared
// exactly; dictionaries are ordered by name.
namespace zorv::command {

struct ObjectType {
  std::map<std::string, Command> Commands;  // by action word; "actions" in documents
  std::vector<std::string> Aliases;
  bool operator==(const ObjectType&) const = default;
};

struct Group {
  std::map<std::string, ObjectType> ObjectTypes;
  std::vector<std::string> Aliases;
  std::string Summary;
  bool operator==(const Group&) const = default;
};

// The result of looking a command up.
struct CommandLookup {
  const Definition* definition = nullptr;  // into the looked-up Metadata
  std::string qualifiedType;               // canonical when found, else as typed
  bool found = false;                      // definition is set
  // Set when the command exists but its definition does not decode (a
  // damaged cache file); `found` is false then and `qualifiedType` canonical.
  usererr::MaybeError error;
};

// The document root.
struct Metadata {
  std::string ETag;           // entity tag of the delivery
  std::string ServerVersion;  // server version of the delivery
  std::map<std::string, Group> Groups;

  // Finds the command of an action word and a qualified type as typed
  // (group name or alias, "/", object type name or alias).
  CommandLookup FindCommand(std::string_view action, std::string_view qualifiedType) const;

  bool operator==(const Metadata&) const = default;
};

// Splits at the first slash; the object part is empty without a slash.
std::pair<std::string, std::string> SplitQualifiedType(std::string_view qualifiedType);
// group/object, or the object alone when the group is empty.
std::string JoinQualifiedType(std::string_view group, std::string_view object);

}  // namespace zorv::command
