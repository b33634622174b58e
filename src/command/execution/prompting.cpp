// Asking for the values that are still missing, in Index order.
#include <algorithm>

#include "command/execution/execution.h"
#include "command/execution/value_conversion.h"
#include "support/localize/localize.h"

namespace zorv::command {

namespace {

constexpr std::string_view kTypeBoolean = "boolean";
constexpr std::string_view kBooleanPromptDefault = "no";

}  // namespace

usererr::MaybeError Execution::promptMissingParametersWithPlaceholdersFilledBy(
    const ParameterValueAccessor& combination, const PromptAsker& ask) {
  std::vector<const std::pair<const std::string, Parameter>*> ordered;
  for (const auto& entry : commandDefinition_.Parameters) ordered.push_back(&entry);
  std::ranges::stable_sort(ordered, {}, [](const auto* entry) { return entry->second.Index; });
  for (const auto* entry : ordered) {
    const auto& [name, parameter] = *entry;
    if (!parameter.Prompt || parameterValues_->at(name).state == ValueState::Fixed) continue;
    const std::string text =
        ReplacePlaceholdersWithParamValues(parameter.Prompt->Message, combination);
    usererr::Result<ParameterValue> answer = prompt(parameter, text, ask);
    if (!answer) return answer.error();
    (*parameterValues_)[name] = std::move(*answer);
  }
  return std::nullopt;
}

usererr::Result<ParameterValue> Execution::prompt(const Parameter& parameter,
                                                  const std::string& text,
                                                  const PromptAsker& ask) const {
  const std::string identifier = parameter.Positional     ? parameter.Help.ValueSymbol
                                 : parameter.Keys.empty() ? std::string()
                                                          : parameter.Keys.front();
  input::Prompt question;
  // Confidential values are read without echo.
  question.Reader =
      IsConfidentialParameter(parameter) ? input::PasswordReader : input::ClearTextInputReader;
  question.PromptPrefix = text;
  question.DefaultValue = parameter.Type == kTypeBoolean ? std::string(kBooleanPromptDefault) : "";
  question.MissingValueMessage = localize::Sprintf(localize::CommandErrorMissingValue, identifier);
  question.DoTrim = true;
  question.AllowEmptyValue = false;
  question.AnsweringParameter = identifier;
  usererr::Result<std::string> answer = ask(question);
  if (!answer) return answer.error();
  return ConvertWordToValue(*answer, parameter, identifier);
}

}  // namespace zorv::command
