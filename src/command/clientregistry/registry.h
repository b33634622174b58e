#pragma once

#include <map>
#include <string>
#include <string_view>

#include "command/metadata.h"

// The client commands: help, feedback, login, logout, target, enable and
// disable autocomplete, list, set and reset config, and version. They are
// described by definitions of the catalogue's own format, compiled into the
// program, so that parameter reading, constraints, help and completion treat
// them like server commands.
namespace zorv::clientcommands {

// The registry of the client commands: one group with the empty name whose
// object types are "" (help, feedback, login, logout, target, version),
// "autocomplete" (enable, disable) and "config" (list, set, reset).
struct ClientMetadata {
  std::map<std::string, command::Group> Groups;

  // The object types of the empty-named group.
  const std::map<std::string, command::ObjectType>& GetObjectTypes() const;
  // The commands of an object type by action; null when there is no such
  // object type.
  const std::map<std::string, command::Command>* listCommands(
      std::string_view objectTypeName) const;
  // The definition of an action under an object type ("" for the commands
  // without one); null when there is none.
  const command::Definition* findClientCommand(std::string_view actionName,
                                               std::string_view objectTypeName) const;
};

// Builds the registry afresh from the compiled-in definitions; nothing is
// cached. Only the summaries are read here: a definition is decoded when it
// is first asked for (findClientCommand, Command::Get), and copies of the
// registry share what was decoded. A definition that cannot be read is a
// programming error and aborts.
ClientMetadata GetClientCommands();

}  // namespace zorv::clientcommands
