#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/usererr/usererr.h"
#include "terminal/input/scanner.h"

// Reading the user's answers from the console: visible lines, hidden lines
// (passwords) and yes/no questions.
namespace zorv::input {

// Reads one line (without its line end) for a prompt.
using Reader = std::function<usererr::Result<std::string>(LineScanner&)>;

// One question on the console.
struct Prompt {
  input::Reader Reader;
  // The question, printed before the prompt mark.
  std::string PromptPrefix;
  // Used for an empty answer; shown in brackets when not empty.
  std::string DefaultValue;
  // The text of the cancellation for an empty answer without default.
  std::string MissingValueMessage;
  // Remove leading and trailing white space from the answer.
  bool DoTrim = true;
  // Return an empty answer instead of cancelling.
  bool AllowEmptyValue = false;
  // The parameter that gives the answer on the command line ("--user"). When
  // the question cannot be answered because standard input is no terminal
  // and holds no answer, the error (text and exit code unchanged) gets a tip
  // naming it, so that an unattended run says what to pass.
  std::string AnsweringParameter;

  // Shows the question, reads one line and returns the answer.
  usererr::Result<std::string> ProcessInput(LineScanner& scanner) const;
};

// Whether standard input is an interactive console that could answer a
// question.
bool StdinIsConsole();

// The error with one more tip line (text, exit code, cause kept).
template <typename... A>
usererr::Error WithTip(const usererr::Error& error, const localize::Entry& tip, const A&... args) {
  usererr::ErrorBuilder b = usererr::NewUserErrorBuilder(error.ExitCode());
  b.OutputLineS(error.Message()).TipLinef(tip, args...);
  if (error.Cause() != nullptr) b.Cause(error.CausePtr());
  if (error.WithCorrelationID()) b.ShowCorrelationID();
  return b.Error();
}

// The reader for visible input: a line editor with echo on a console, the
// next line of the scanner otherwise.
usererr::Result<std::string> ClearTextInputReader(LineScanner& scanner);

// The reader for passwords: never echoes what is typed. Exchangeable as a
// whole (other front ends).
extern Reader PasswordReader;

// The hidden-input reader that PasswordReader starts with: the console's
// answer given ahead when it has one (console::Console::NextHiddenAnswer),
// else a line typed on the console with echo off.
usererr::Result<std::string> ReadHiddenLine(LineScanner& scanner);

// Asks a yes/no question whose default is no. None means yes; no is a
// cancellation with an empty text.
usererr::MaybeError BooleanPrompt(std::string_view promptMessage);

// Converts the failure of a console read: end of input is a cancellation
// with an empty text, any other failure the error "Reading input failed".
struct ReadFailure {
  bool endOfInput = false;
  std::string text;  // the system's error text
};
usererr::MaybeError convertInputError(const std::optional<ReadFailure>& failure);

// Package internals, exposed for their tests.
usererr::MaybeError readAndNormalizeBooleanPromptAnswer(std::string_view promptMessage,
                                                        std::string_view defaultValue);
usererr::Result<std::string> readBooleanPromptAnswer(std::string_view message, LineScanner& scanner,
                                                     std::string_view defaultValue);
// How prompts reach the screen: the prompt text is styled by the current
// theme's prompt style, and it and the line ends after hidden input go to
// the printer's console stream (standard output, or the error stream with
// the JSON format).
void WriteStyledOutput(std::string_view text);
std::string StylePrompt(std::string_view text);

}  // namespace zorv::input
