// Checking constraints and filling their messages.
#include "command/execution/conditions.h"
#include "command/execution/execution.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::command {

usererr::MaybeError Execution::validateConstraints(const std::vector<Constraint>& constraints,
                                                   const ParameterValueAccessor& combination,
                                                   usererr::ExitCode exitCode) {
  std::optional<std::string> message;
  for (const Constraint& constraint : constraints) {
    const bool holds = appliesTo(constraint.Condition, combination, commandDefinition_.Parameters);
    logger::Logf(holds ? localize::LogConstraintSatisfied : localize::LogConstraintViolated,
                 ConditionString(constraint.Condition));
    if (!holds && (!message || message->empty())) {
      provideEmptyKeySyntaxHintIfApplicable(constraint.Condition);
      message = constraint.IfViolatedPrint;
    }
  }
  if (!message) return std::nullopt;
  const std::string text = withHints(replaceParameterPlaceholders(*message, combination));
  const bool canceled =
      exitCode == usererr::ExitCode::Failed || exitCode == usererr::ExitCode::Canceled;
  return usererr::ErrorBuilder(canceled ? usererr::ExitCode::Canceled : usererr::ExitCode::Error)
      .OutputLineS(text)
      .Error();
}

void Execution::provideEmptyKeySyntaxHintIfApplicable(const Condition& condition) {
  std::string positional;
  if (positionalParameter(&positional) == nullptr) return;
  ForEachParameterSetName(condition, [&](const std::string& name) {
    if (name == positional) makeEmptyKeySyntaxHint();
  });
}

std::string Execution::replaceParameterPlaceholders(std::string_view text,
                                                    const ParameterValueAccessor& values) const {
  std::string result(text);
  for (const auto& [name, parameter] : commandDefinition_.Parameters) {
    result = ReplaceAll(std::move(result), "{" + name + "}", values.Value(name));
    result = ReplaceAll(std::move(result), "{&" + name + "}", parameterIdentifier(name));
  }
  return result;
}

}  // namespace zorv::command
