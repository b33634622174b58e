// Reading the values of a call from the command line.
#include "command/execution/execution.h"
#include "command/execution/value_conversion.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/terminal/sanitize.h"

namespace zorv::command {

namespace {

constexpr size_t kShownWordMaxBytes = 11;
constexpr size_t kShownWordCutBytes = 8;
constexpr std::string_view kHiddenWord = "-***";
constexpr std::string_view kCutMark = "...";

// The part of a word that the lexer hands out as the key.
std::string_view keyPart(std::string_view word) { return word.substr(0, word.find('=')); }

}  // namespace

usererr::MaybeError Execution::readCommandLineValues(lexer::Lexer& lexer,
                                                     const configuration::Reader& configuration) {
  if (usererr::MaybeError error = readPositionalParameterValue(lexer)) return error;
  return readNamedParameterValues(lexer, configuration);
}

usererr::MaybeError Execution::readPositionalParameterValue(lexer::Lexer& lexer) {
  if (!lexer.FirstMayBeValue()) {
    possiblePositionalParameterArgument_ = lexer.PeekFirst();
    return std::nullopt;
  }
  const std::string word = *lexer.PopValue();
  logger::Log(localize::LogPositionalArgumentRead);
  std::string name;
  const Parameter* parameter = positionalParameter(&name);
  if (parameter == nullptr)
    return usererr::NewError(localize::CommandErrorTooManyNoPositionalParameter);
  usererr::Result<ParameterValue> value =
      ConvertWordToValue(word, *parameter, parameter->Help.ValueSymbol);
  if (!value) return value.error();
  (*parameterValues_)[name] = std::move(*value);
  readOrder_.push_back(name);
  if (lexer.FirstMayBeValue()) {
    return usererr::NewError(localize::CommandErrorTooManyExpectedOneParameter,
                             parameter->Help.ValueSymbol);
  }
  return std::nullopt;
}

usererr::MaybeError Execution::readNamedParameterValues(
    lexer::Lexer& lexer, const configuration::Reader& configuration) {
  while (std::optional<std::string> key = lexer.PopKey()) {
    const auto known = parameterNamesByKey_.find(*key);
    if (known == parameterNamesByKey_.end()) {
      if (*key == possiblePositionalParameterArgument_) makeEmptyKeySyntaxHint();
      return usererr::NewErrorS(withHints(
          terminal::SanitizeText(localize::Sprintf(localize::CommandErrorUnknownParameter, *key))));
    }
    const std::string& name = known->second;
    if (parameterValues_->at(name).state == ValueState::Fixed) {
      const std::string before = parameterIdentifier(name);
      if (before == possiblePositionalParameterArgument_) makeEmptyKeySyntaxHint();
      const std::string keys = before == *key ? before : before + ", " + *key;
      return usererr::NewErrorS(withHints(terminal::SanitizeText(
          localize::Sprintf(localize::CommandErrorTooManyValuesForSameParameter, keys))));
    }
    usedParameterKeyByName_[name] = *key;
    if (usererr::MaybeError error = readNamedParameterValue(lexer, *key, name, configuration)) {
      return error;
    }
    readOrder_.push_back(name);
    if (lexer.FirstMayBeValue()) {
      return usererr::NewError(localize::CommandErrorTooManyParameterValues, *key);
    }
  }
  return std::nullopt;
}

usererr::MaybeError Execution::readNamedParameterValue(lexer::Lexer& lexer, const std::string& key,
                                                       const std::string& name,
                                                       const configuration::Reader& configuration) {
  const Parameter& parameter = commandDefinition_.Parameters.at(name);
  ParameterValue& stored = (*parameterValues_)[name];
  if (lexer.FirstMayBeValue()) {
    usererr::Result<ParameterValue> value = ConvertWordToValue(*lexer.PopValue(), parameter, key);
    if (!value) return value.error();
    stored = std::move(*value);
    return std::nullopt;
  }
  if (parameter.KeyOnlyValue) {
    stored = ParameterValue{ValueState::Fixed, true, *parameter.KeyOnlyValue, ""};
    return std::nullopt;
  }
  ParameterValue fromContext =
      newParameterValueFixedByCallFromContextOrUnset(parameter.ContextValue, configuration);
  if (fromContext.state == ValueState::Fixed) {
    stored = std::move(fromContext);
    return std::nullopt;
  }
  return missingValueError(lexer, key, name);
}

usererr::Error Execution::missingValueError(lexer::Lexer& lexer, const std::string& key,
                                            const std::string& name) {
  const std::optional<std::string> next = lexer.PeekFirst();
  if (next && !parameterNamesByKey_.contains(std::string(keyPart(*next)))) {
    // The next word may be a value that begins with a dash.
    std::string shown = IsConfidentialParameter(commandDefinition_.Parameters.at(name))
                            ? std::string(kHiddenWord)
                            : *next;
    if (shown.size() > kShownWordMaxBytes) {
      shown = shown.substr(0, kShownWordCutBytes) + std::string(kCutMark);
    }
    return usererr::NewErrorBuilder()
        .OutputLinef(localize::CommandErrorMissingValue, key)
        .OutputLinef(localize::CommandTipParameterValueStartingWithDash, shown, key)
        .Error();
  }
  if (key == possiblePositionalParameterArgument_) makeEmptyKeySyntaxHint();
  return usererr::NewErrorS(withHints(
      terminal::SanitizeText(localize::Sprintf(localize::CommandErrorMissingValue, key))));
}

void Execution::makeEmptyKeySyntaxHint() {
  std::string name;
  const Parameter* positional = positionalParameter(&name);
  if (positional == nullptr) return;
  if (!possiblePositionalParameterArgument_ || possiblePositionalParameterArgument_->empty() ||
      possiblePositionalParameterArgument_->front() != '-') {
    return;
  }
  const auto used = usedParameterKeyByName_.find(name);
  const std::string identifier =
      used != usedParameterKeyByName_.end() ? used->second : positional->Help.ValueSymbol;
  constraintViolationHints_ = localize::Sprintf(localize::CommandTipEmptyKeySyntax, identifier,
                                                *possiblePositionalParameterArgument_);
}

}  // namespace zorv::command
