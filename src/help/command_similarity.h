#pragma once

#include <string_view>

// How close a typed word is to a command's names, for the suggestions of the
// page of an unrecognised command.
namespace zorv::help {

// 1 for equal texts down to 0: (L - d) / L for the edit distance d of input
// to valid and L the length of valid in bytes; 0 when d exceeds L or valid is
// empty.
double relativeDifference(std::string_view input, std::string_view valid);

// Whether input, lowered, occurs in the group name, the object type name,
// the action (these as they are), the qualified type or the lowered summary
// of a command. An empty input matches nothing.
bool commandMatchesInput(std::string_view group, std::string_view objectType,
                         std::string_view action, std::string_view input, std::string_view summary);

}  // namespace zorv::help
