#include "command/execution/parameter_value.h"

namespace zorv::command {

std::string_view ValueStateText(ValueState state) {
  switch (state) {
    case ValueState::Unset:
      return "unset";
    case ValueState::Candidate:
      return "candidate";
    case ValueState::Fixed:
      return "fixed";
  }
  return "unset";
}

const std::set<std::string, std::less<>>& ConfidentialParameterKeys() {
  static const std::set<std::string, std::less<>> keys{"--password", "--password-stdin", "--jwt"};
  return keys;
}

}  // namespace zorv::command
