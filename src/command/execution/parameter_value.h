#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zorv::command {

// How far the value of one parameter is decided in a call.
enum class ValueState {
  Unset = 0,      // nothing known
  Candidate = 1,  // proposed by the context, a setting or a default
  Fixed = 2,      // decided: given by the user, or chosen and fixed
};

// The value of one parameter in one call.
struct ParameterValue {
  ValueState state = ValueState::Unset;
  // Given by the user in this call (command line or prompt).
  bool fixedByCall = false;
  // The value; for file arguments the file content.
  std::string value;
  // The base name of the file of a "binary" parameter read in mode "file".
  std::string filename;

  bool operator==(const ParameterValue&) const = default;
};

// The values of one call by parameter name.
using ParameterValues = std::map<std::string, ParameterValue>;

// The keys whose values are never echoed in messages.
const std::set<std::string, std::less<>>& ConfidentialParameterKeys();

// The text that stands for the value of a parameter that is not set.
inline constexpr std::string_view kUndefinedValue = "<undefined>";

}  // namespace zorv::command
