#pragma once

#include <span>
#include <string_view>

namespace zorv::clientcommands {

// The JSON texts of the client command definitions in registry order: help,
// feedback, login, logout, target, enable, disable, list, set, reset, version.
// A text's position is its definition's Index. The texts are compiled into
// the program from definitions/*.json.
std::span<const std::string_view> commandDefinitions();

}  // namespace zorv::clientcommands
