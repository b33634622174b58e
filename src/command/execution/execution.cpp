#include "command/execution/execution.h"

#include <algorithm>

#include "command/execution/combinator.h"

namespace zorv::command {

Execution::Execution(std::string action, std::string qualifiedType, bool isClientCommand,
                     command::Definition definition)
    : action_(std::move(action)),
      qualifiedType_(std::move(qualifiedType)),
      commandDefinition_(std::move(definition)),
      isClientCommand_(isClientCommand),
      parameterValues_(std::make_shared<ParameterValues>()) {
  for (const auto& [name, parameter] : commandDefinition_.Parameters) {
    for (const std::string& key : parameter.Keys) parameterNamesByKey_[key] = name;
    (*parameterValues_)[name] = ParameterValue{};
  }
}

Execution::Execution(const Execution& other)
    : action_(other.action_),
      qualifiedType_(other.qualifiedType_),
      commandDefinition_(other.commandDefinition_),
      isClientCommand_(other.isClientCommand_),
      parameterNamesByKey_(other.parameterNamesByKey_),
      usedParameterKeyByName_(other.usedParameterKeyByName_),
      readOrder_(other.readOrder_),
      possiblePositionalParameterArgument_(other.possiblePositionalParameterArgument_),
      constraintViolationHints_(other.constraintViolationHints_),
      parameterValues_(std::make_shared<ParameterValues>(*other.parameterValues_)),
      subdomain_(other.subdomain_) {}

Execution& Execution::operator=(const Execution& other) {
  if (this != &other) *this = Execution(other);
  return *this;
}

usererr::Result<ParameterValueAccessor> Execution::ReadParameterValues(
    lexer::Lexer& lexer, const ExecutionServices& services) {
  if (services.configuration == nullptr) {
    usererr::InternalError("parameter values read without configuration");
  }
  const configuration::Reader& configuration = *services.configuration;
  if (usererr::MaybeError error = readCommandLineValues(lexer, configuration)) return *error;

  const StoredTargetContext storedTarget(configuration);
  std::optional<commandCallContext> callContext;
  if (!isClientCommand_) callContext = buildCommandCallContext(services);
  const Context& context = callContext ? static_cast<const Context&>(*callContext)
                                       : static_cast<const Context&>(storedTarget);
  subdomain_ = context.Subdomain();

  readContextAndDefaultValuesAsCandidatesWith(context, configuration);
  ParameterValueAccessor combination = findBestParameterCombination(
      commandDefinition_.OptionalityConstraints, prioritizedCandidates());
  if (usererr::MaybeError error = validateConstraints(commandDefinition_.OptionalityConstraints,
                                                      combination, usererr::ExitCode::Error)) {
    return *error;
  }
  const PromptAsker& ask = services.ask ? services.ask : PromptAsker(AskOnConsole);
  if (usererr::MaybeError error =
          promptMissingParametersWithPlaceholdersFilledBy(combination, ask)) {
    return *error;
  }
  if (usererr::MaybeError error = validateConstraints(commandDefinition_.ValueConstraints,
                                                      combination, usererr::ExitCode::Canceled)) {
    return *error;
  }
  fixValues(combination);
  return combination;
}

commandCallContext Execution::buildCommandCallContext(const ExecutionServices& services) const {
  std::vector<CallValue> given;
  for (const std::string& name : readOrder_) {
    const ParameterValue& value = parameterValues_->at(name);
    if (!value.fixedByCall) continue;
    given.push_back({&commandDefinition_.Parameters.at(name), &value});
  }
  return BuildCallContext(given, *services.configuration, services.globalAccountForNodes);
}

void Execution::readContextAndDefaultValuesAsCandidatesWith(
    const Context& context, const configuration::Reader& configuration) {
  for (const auto& [name, parameter] : commandDefinition_.Parameters) {
    ParameterValue& value = (*parameterValues_)[name];
    if (value.state != ValueState::Unset) continue;
    value = newParameterValueFromContextOrUnset(ValueState::Candidate, parameter.ContextValue,
                                                context, configuration);
    if (value.state == ValueState::Unset && parameter.DefaultValue) {
      value = ParameterValue{ValueState::Candidate, false, *parameter.DefaultValue, ""};
    }
  }
}

std::vector<std::string> Execution::prioritizedCandidates() const {
  std::vector<std::string> candidates;
  for (const std::string& name : commandDefinition_.ParameterPriorities) {
    const auto it = parameterValues_->find(name);
    if (it == parameterValues_->end() || it->second.state != ValueState::Candidate) continue;
    if (std::ranges::find(candidates, name) == candidates.end()) candidates.push_back(name);
  }
  return candidates;
}

ParameterValueAccessor Execution::findBestParameterCombination(
    const std::vector<Constraint>& constraints, const std::vector<std::string>& candidates) const {
  return command::findBestParameterCombination(parameterValues_, constraints, candidates,
                                               commandDefinition_.Parameters);
}

void Execution::fixValues(const ParameterValueAccessor& combination) {
  for (auto& [name, value] : *parameterValues_) {
    if (combination.IsSet(name)) value.state = ValueState::Fixed;
  }
}

std::string Execution::parameterIdentifier(const std::string& name) const {
  if (const auto used = usedParameterKeyByName_.find(name); used != usedParameterKeyByName_.end()) {
    return used->second;
  }
  const auto it = commandDefinition_.Parameters.find(name);
  if (it == commandDefinition_.Parameters.end()) return "";
  if (it->second.Positional) return it->second.Help.ValueSymbol;
  return it->second.Keys.empty() ? "" : it->second.Keys.front();
}

const Parameter* Execution::positionalParameter(std::string* name) const {
  const Parameter* found = nullptr;
  for (const auto& [parameterName, parameter] : commandDefinition_.Parameters) {
    if (!parameter.Positional || (found && found->Index <= parameter.Index)) continue;
    found = &parameter;
    if (name) *name = parameterName;
  }
  return found;
}

usererr::Result<std::optional<Execution>> GetCommandForExecution(const Metadata& metadata,
                                                                 std::string_view action,
                                                                 std::string_view qualifiedType) {
  const CommandLookup lookup = metadata.FindCommand(action, qualifiedType);
  if (lookup.error) return *lookup.error;
  if (!lookup.found) return std::optional<Execution>();
  return std::optional<Execution>(
      NewCommandExecution(std::string(action), lookup.qualifiedType, false, *lookup.definition));
}

usererr::Result<std::string> AskOnConsole(const input::Prompt& prompt) {
  input::LineScanner scanner = input::NewStdinScanner();
  return prompt.ProcessInput(scanner);
}

}  // namespace zorv::command
