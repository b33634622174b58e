#include "help/command_similarity.h"

#include <string>

#include "command/metadata.h"
#include "help/levenshtein/levenshtein.h"
#include "interactive/letter_case.h"

namespace zorv::help {

double relativeDifference(std::string_view input, std::string_view valid) {
  const auto distance = static_cast<double>(levenshtein::ComputeDistance(input, valid));
  const auto length = static_cast<double>(valid.size());
  if (valid.empty() || length < distance) return 0;
  return (length - distance) / length;
}

bool commandMatchesInput(std::string_view group, std::string_view objectType,
                         std::string_view action, std::string_view input,
                         std::string_view summary) {
  if (input.empty()) return false;
  const std::string lowered = interactive::LowerCase(input);
  const auto contains = [&lowered](std::string_view text) {
    return text.find(lowered) != std::string_view::npos;
  };
  return contains(group) || contains(objectType) || contains(action) ||
         contains(command::JoinQualifiedType(group, objectType)) ||
         contains(interactive::LowerCase(summary));
}

}  // namespace zorv::help
