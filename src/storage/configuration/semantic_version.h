#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Semantic versions of the form vMAJOR[.MINOR[.PATCH]][-PRERELEASE][+BUILD]:
// numbers without leading zeros; pre-release and build only after a full
// MAJOR.MINOR.PATCH; a missing minor or patch counts as 0.
namespace zorv::configuration {

struct SemanticVersion {
  std::string major, minor, patch;      // decimal digits
  std::vector<std::string> prerelease;  // dot-separated identifiers
};

std::optional<SemanticVersion> ParseSemanticVersion(std::string_view text);

// Negative, zero or positive as a has lower, equal or higher precedence than
// b. The build suffix has no precedence.
int CompareSemanticVersions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace zorv::configuration
