#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/execution/accessor.h"
#include "command/execution/call_context.h"
#include "command/execution/context.h"
#include "command/execution/parameter_value.h"
#include "command/metadata.h"
#include "storage/configuration/configuration.h"
#include "support/lexer/lexer.h"
#include "support/usererr/usererr.h"
#include "terminal/input/input.h"

namespace zorv::command {

// Asks one question and returns the answer (the console by default).
using PromptAsker = std::function<usererr::Result<std::string>(const input::Prompt&)>;

// What the preparation of a call needs from outside.
struct ExecutionServices {
  // The stored configuration: the target and the settings. Required.
  const configuration::Reader* configuration = nullptr;
  // Asks the server for the global account of typed nodes (server commands
  // whose typed directory or subaccount differs from the target). Without
  // it the call context is the target alone.
  GlobalAccountForNodes globalAccountForNodes;
  // Asks at the prompts; empty: the console.
  PromptAsker ask;
};

// One command call in preparation: the definition, the values read from the
// command line, the context, and the chosen combination of values.
class Execution {
 public:
  // NewCommandExecution.
  Execution(std::string action, std::string qualifiedType, bool isClientCommand,
            command::Definition definition);
  // A copy has its own values; accessors keep seeing those of the original.
  Execution(const Execution& other);
  Execution& operator=(const Execution& other);
  Execution(Execution&&) = default;
  Execution& operator=(Execution&&) = default;

  const std::string& Action() const { return action_; }
  const std::string& QualifiedType() const { return qualifiedType_; }
  // The subdomain of the global account the call is made in.
  const std::string& Subdomain() const { return subdomain_; }
  const command::Definition& Definition() const { return commandDefinition_; }
  bool IsClientCommand() const { return isClientCommand_; }

  // The whole preparation of a call: command-line values, context,
  // candidates, the best combination, the optionality check, prompting, the
  // value check and fixing. Returns the chosen combination. A violated value
  // constraint or a cancelled prompt has exit code 3, other errors 1.
  usererr::Result<ParameterValueAccessor> ReadParameterValues(lexer::Lexer& lexer,
                                                              const ExecutionServices& services);

  // The values of the call so far (shared with every accessor).
  const ParameterValues& Values() const { return *parameterValues_; }

  // Steps of the preparation, in the order ReadParameterValues runs them.
  usererr::MaybeError readCommandLineValues(lexer::Lexer& lexer,
                                            const configuration::Reader& configuration);
  commandCallContext buildCommandCallContext(const ExecutionServices& services) const;
  void readContextAndDefaultValuesAsCandidatesWith(const Context& context,
                                                   const configuration::Reader& configuration);
  std::vector<std::string> prioritizedCandidates() const;
  ParameterValueAccessor findBestParameterCombination(
      const std::vector<Constraint>& constraints, const std::vector<std::string>& candidates) const;
  usererr::MaybeError validateConstraints(const std::vector<Constraint>& constraints,
                                          const ParameterValueAccessor& combination,
                                          usererr::ExitCode exitCode);
  usererr::MaybeError promptMissingParametersWithPlaceholdersFilledBy(
      const ParameterValueAccessor& combination, const PromptAsker& ask);
  void fixValues(const ParameterValueAccessor& combination);

  // The text with value placeholders ({name}) and key placeholders
  // ({&name}) replaced.
  std::string replaceParameterPlaceholders(std::string_view text,
                                           const ParameterValueAccessor& values) const;

  // The key by which the parameter was given in this call; else the value
  // symbol of the positional parameter; else its first key.
  std::string parameterIdentifier(const std::string& name) const;

 private:
  usererr::MaybeError readPositionalParameterValue(lexer::Lexer& lexer);
  usererr::MaybeError readNamedParameterValues(lexer::Lexer& lexer,
                                               const configuration::Reader& configuration);
  usererr::MaybeError readNamedParameterValue(lexer::Lexer& lexer, const std::string& key,
                                              const std::string& name,
                                              const configuration::Reader& configuration);
  usererr::Error missingValueError(lexer::Lexer& lexer, const std::string& key,
                                   const std::string& name);
  // Makes the empty-key tip for the remembered word, if there is one.
  void makeEmptyKeySyntaxHint();
  void provideEmptyKeySyntaxHintIfApplicable(const Condition& condition);
  std::string withHints(const std::string& text) const { return text + constraintViolationHints_; }
  const Parameter* positionalParameter(std::string* name = nullptr) const;
  // Asks once for the parameter and converts the answer like a typed word.
  usererr::Result<ParameterValue> prompt(const Parameter& parameter, const std::string& text,
                                         const PromptAsker& ask) const;

  std::string action_;
  std::string qualifiedType_;
  command::Definition commandDefinition_;
  bool isClientCommand_;
  std::map<std::string, std::string> parameterNamesByKey_;
  std::map<std::string, std::string> usedParameterKeyByName_;
  // The names of the values read from the command line, in reading order.
  std::vector<std::string> readOrder_;
  std::optional<std::string> possiblePositionalParameterArgument_;
  std::string constraintViolationHints_;
  std::shared_ptr<ParameterValues> parameterValues_;
  std::string subdomain_;
};

// NewCommandExecution.
inline Execution NewCommandExecution(std::string action, std::string qualifiedType,
                                     bool isClientCommand, Definition definition) {
  return Execution(std::move(action), std::move(qualifiedType), isClientCommand,
                   std::move(definition));
}

// Finds the command of an action word and a qualified type as typed and
// makes its execution (a server command) with the canonical qualified type;
// nullopt when there is no such command, the decoding error when its
// definition is damaged.
usererr::Result<std::optional<Execution>> GetCommandForExecution(const Metadata& metadata,
                                                                 std::string_view action,
                                                                 std::string_view qualifiedType);

// The console prompt: a new scanner over standard input for each question.
usererr::Result<std::string> AskOnConsole(const input::Prompt& prompt);

}  // namespace zorv::command
