#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/lexer/lexer.h"

namespace zorv::options {

// The global options of one run.
struct Options {
  bool Help = false;
  bool HelpAll = false;
  std::string Config;
  bool Verbose = false;
  bool Info = false;
  std::string Format;
  // The jq expression of "--jq" that filters the JSON output; empty when not
  // given. Setting it makes the format "json".
  std::string Jq;
  bool Version = false;
};

// The options of the current run, read by every part of the program.
extern Options RunOptions;

// Result of parseOptions: the options, or the failing key as written and the
// formatted error text (both empty on success).
struct ParseResult {
  Options options;
  std::string failedKey;
  std::string errorText;
  bool ok() const { return errorText.empty() && failedKey.empty(); }
};

// Consumes the global options from the front of the line; the lexer then
// stands at the action word. A trailing "--help" sets Help and stays in
// place. With nothing left and neither Help nor Info set, Info is set.
ParseResult parseOptions(command::lexer::Lexer& lex);

// Runs parseOptions and stores the options in RunOptions (all empty on
// failure); returns the parse result.
ParseResult InitOptions(command::lexer::Lexer& lex);

// Completes RunOptions from the configuration's verbose and format settings
// (the format setting as read, already falling back to its default).
void MergeFromConfiguration(bool verboseSetting, const std::string& formatSetting);

// Option key -> formatted help text ("--help-all" has none).
const std::map<std::string, std::string>& KeyToHelp();

// The output formats that --format and the format setting accept.
inline constexpr std::array<std::string_view, 2> kFormats{"text", "json"};

// The output format that `value` names regardless of letter case; none for
// any other word.
std::optional<std::string> NormalizeFormat(std::string_view value);

// The action word that asks for help instead of naming a command.
inline constexpr std::string_view kHelpActionWord = "help";

// Applies the action word "help" at the lexer's position: consumes it, and a
// following "all" (which also sets HelpAll) or a second "help"; sets Help.
// Returns whether the word was there.
bool ApplyHelpActionWord(command::lexer::Lexer& lex);

// For tests.
void ResetForTest();

}  // namespace zorv::options
