#include "command/execution/parameter_value.h"

namespace zorv::command {

const std::set<std::string, std::less<>>& ConfidentialParameterKeys() {
  static const std::set<std::string, std::less<>> keys{"--password", "--password-stdin", "--jwt"};
  return keys;
}

}  // namespace zorv::command
