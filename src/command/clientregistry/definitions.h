#pragma once

#include <span>
#include <string_view>

#include "command/padded_text.h"

namespace zorv::clientcommands {

// The JSON texts of the client command definitions in registry order: help,
// feedback, login, logout, target, enable, disable, list, set, reset, version.
// A text's position is its definition's Index. The texts are compiled into
// the program from definitions/*.json.
std::span<const std::string_view> commandDefinitions();

// The same definitions as one catalogue document: the group with the empty
// name, the object types ("" for the commands without one) and their
// actions, each definition with its Index set. Static storage owns the text.
command::PaddedText CommandCatalogue();

}  // namespace zorv::clientcommands
