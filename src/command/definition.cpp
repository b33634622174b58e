#include "command/definition.h"

#include <algorithm>

#include "support/usererr/usererr.h"

namespace zorv::command {

CategoryKind DecodeCategory(std::string_view category) {
  if (category == "error") return CategoryKind::Error;
  if (category == "failed") return CategoryKind::Failed;
  return CategoryKind::Success;
}

CompatibilityKind DecodeCompatibilityMode(std::string_view mode) {
  if (mode == "compatible") return CompatibilityKind::Compatible;
  if (mode == "not-supported") return CompatibilityKind::NotSupported;
  if (mode == "discontinued") return CompatibilityKind::Discontinued;
  return CompatibilityKind::Unrestricted;
}

const ResponseMappingEntry& ResponseMappingCase::EntryFor(int resultCode) const {
  for (const auto& entry : Response) {
    const auto& codes = entry.StatusCodes;
    if (std::find(codes.begin(), codes.end(), resultCode) != codes.end()) return entry;
  }
  static const ResponseMappingEntry kUnlisted{
      .StatusCodes = {}, .Category = "error", .Kind = CategoryKind::Error, .Renderings = {}};
  return kUnlisted;
}

const ResponseMappingCase& Definition::ResponseMappingCaseFor(const ConditionHolds& holds) const {
  // No cases: every answer is unlisted.
  static const ResponseMappingCase kNoCases{};
  if (ResponseMappings.empty()) return kNoCases;
  for (const auto& mappingCase : ResponseMappings) {
    if (mappingCase.Case.empty() || holds(mappingCase.Case.front())) return mappingCase;
  }
  usererr::InternalError("missing default response mapping case");
}

bool IsUserInputRequired(const Parameter& parameter) {
  return parameter.Optionality == "mandatory" && !parameter.DefaultValue.has_value();
}

}  // namespace zorv::command
