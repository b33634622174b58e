#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command/definition.h"
#include "command/metadata.h"

// What a completion request offers, worked out without side effects: the
// completion argument, the candidate lists and their output for each shell.
namespace zorv::autocomplete {

// One candidate with its explanation (parameters).
struct completionItem {
  std::string completionText;  // inserted
  std::string listItemText;    // shown in the list
  std::string tooltip;         // the explanation
  bool operator==(const completionItem&) const = default;
};

// The completion argument of a command line.
struct CompletionArgument {
  enum class Kind {
    Init,      // --autocomplete=init:SHELL with a known shell: print its script
    Complete,  // --autocomplete=ac:1:SHELL[:WORD]
    Invalid,   // anything else: errorText says why
  };
  Kind kind = Kind::Invalid;
  std::string shellType;       // the shell table's ShellType
  std::string wordToComplete;  // Complete: the partial word, possibly empty
  std::string_view script;     // Init: the integration script
  std::string errorText;       // Invalid: the message for standard error
};

// Whether a word is a completion argument: longer than 13 bytes and
// beginning with "--autocomplete".
bool IsCompletionArgument(std::string_view word);

// Reads a completion argument. The value is everything after the first "=";
// the word to complete is everything after "ac:1:SHELL:", so that a word
// may hold "=" and ":".
CompletionArgument ParseCompletionArgument(std::string_view word);

// The action names, of the catalogue (may be null) and the client commands,
// of commands that are not hidden and whose name contains word; each once,
// sorted. Unless hideOptions, the global option keys containing word too.
std::vector<std::string> GetActionsAndOptions(const command::Metadata* metadata,
                                              std::string_view word, bool hideOptions);

// The qualified types (GROUP/OBJECT, or OBJECT for an empty group) that have
// a command with exactly this action that is not hidden, containing word;
// each once, sorted.
std::vector<std::string> GetQualifiedTypes(const command::Metadata* metadata,
                                           std::string_view action, std::string_view word);

// For the option key the option parser rejected: nothing for "--config",
// the format values for "--format", else the option keys containing it.
std::vector<std::string> GetOptionContinuations(std::string_view key);

// The parameters not yet used on the command line, in Index order. Hidden
// parameters, named ones whose key is one of the words (alone or followed by
// "=" and a value), and positional ones while any word follows are left out. Tooltips have the two
// characters
// "\n" between description lines and \" for a double quote, unless
// rawTooltips, which keeps the line breaks and quotes as they are.
std::vector<completionItem> GetParameterItems(
    const std::map<std::string, command::Parameter>& parameters,
    const std::vector<std::string>& words, bool isClientCommand, bool rawTooltips = false);

// The text as one word for the shell, so that inserting it on a command
// line gives exactly this argument and runs nothing: for bash and zsh every
// character other than letters, digits, "_-./:=@%+," and multi-byte
// characters gets a backslash (an empty text is ''); for PowerShell a text
// with any other character is put in single quotes, its single quotes
// doubled; for fish the text as it is, since fish escapes a candidate
// itself when it inserts it. Candidate names come from the server, so every
// completion text of an answer goes through it.
std::string QuoteForShell(std::string_view shellType, std::string_view text);

// A simple list in the format of the shell: one candidate a line, quoted
// for the shell (for bash and zsh a candidate holding "|", which separates
// the fields of a line, is left out); for PowerShell one JSON object a line with the candidate in
// every field, the completion text quoted for PowerShell; for fish one
// candidate a line.
std::string toOutput(std::string_view shellType, const std::vector<std::string>& items);

// A list of items in the format of the shell: bash "TEXT|LIST  TOOLTIP" with
// the tooltips aligned; zsh "TEXT|TOOLTIP"; PowerShell one JSON object a
// line; fish "TEXT<TAB>TOOLTIP" (tabs and line breaks inside a field are
// spaces). TEXT is quoted for the shell (a text holding "|" is left out for
// bash and zsh); every field is made safe for the terminal.
std::string toComplexOutput(std::string_view shellType, const std::vector<completionItem>& items);

}  // namespace zorv::autocomplete
