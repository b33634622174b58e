#pragma once

#include <string>

#include "command/metadata.h"
#include "support/result/result.h"

// Overview pages that list commands: of a group, of a qualified object
// type, of an object type of the client commands, and of an action. Only
// visible commands are listed (neither hidden nor discontinued); compatible
// ones are marked "*", not supported ones "**", and a notice at the end
// explains the markers. Each ends with exit code 0.
namespace zorv::help {

// The object types of the group (its name, not an alias) with their actions.
result::RunResult BuildGroupHelp(const std::string& group, const command::Metadata& metadata);

// The commands of one object type (group and object type names, not aliases).
result::RunResult BuildObjectHelp(const std::string& group, const std::string& objectType,
                                  const command::Metadata& metadata);

// The client commands of one object type ("config", "autocomplete").
result::RunResult BuildClientObjectHelp(const std::string& objectType);

// Every server and client command with the action, by object type.
result::RunResult BuildActionHelp(const std::string& action, const command::Metadata& metadata);

}  // namespace zorv::help
