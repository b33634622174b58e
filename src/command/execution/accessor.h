#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "command/execution/parameter_value.h"

namespace zorv::command {

// The read-only view of the values of one call. It shares the values with
// the call, so later changes (answers at prompts, fixing) are seen, and it
// hides the candidates that the combination search chose to ignore.
class ParameterValueAccessor {
 public:
  ParameterValueAccessor() : values_(std::make_shared<ParameterValues>()) {}
  ParameterValueAccessor(std::shared_ptr<const ParameterValues> values,
                         std::set<std::string> ignored)
      : values_(std::move(values)), ignored_(std::move(ignored)) {}

  // The accessor over fixed values given by the call (client code and tests
  // that hold the values already).
  static ParameterValueAccessor FromValues(const std::map<std::string, std::string>& values);

  // The parameter has a value and is not an ignored candidate.
  bool IsSet(std::string_view name) const;
  // OrElse with "<undefined>".
  std::string Value(std::string_view name) const;
  // The value, or the fallback when not set. A value that carries a file
  // name is given as {"filename":NAME, "value":BASE64}.
  std::string OrElse(std::string_view name, std::string_view fallback) const;
  // The value read as a boolean spelling; false when not set or no boolean.
  bool AsBool(std::string_view name) const;
  // All parameters of the call, set or not.
  std::vector<std::string> GetParameterNames() const;
  // The parameters whose value the user gave (typed, key only, or answered).
  std::vector<std::string> SpecifiedExplicitlyByCommandCall() const;
  // Every set parameter with its OrElse value: what is sent to the server.
  std::map<std::string, std::string> ToMap() const;

 private:
  const ParameterValue* setValue(std::string_view name) const;

  std::shared_ptr<const ParameterValues> values_;
  std::set<std::string> ignored_;
};

ParameterValueAccessor newFilteredParameterValueAccessor(
    std::shared_ptr<const ParameterValues> values, std::set<std::string> ignored);

// Formats the text without arguments ("%%" becomes "%") and replaces every
// parameter name in braces by the parameter's Value.
std::string ReplacePlaceholdersWithParamValues(std::string_view text,
                                               const ParameterValueAccessor& values);

// Standard Base64 with padding.
std::string EncodeBase64(std::string_view bytes);

// Replaces every occurrence of `from` in `text` by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace zorv::command
