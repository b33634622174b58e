#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorv::command::lexer {

// Hands out the remaining command-line words as keys (words that begin with
// "-") and values. State 1 marks the first word as the value part of a split
// key=value word: it is taken as a value even if it begins with a dash.
class Lexer {
 public:
  Lexer() = default;
  explicit Lexer(std::vector<std::string> words) : commandLine_(std::move(words)) {}

  std::optional<std::string> PopKey();
  std::optional<std::string> PopValue();
  std::optional<std::string> PeekFirst() const;
  bool Empty() const { return commandLine_.empty(); }
  bool LastIsHelp() const;
  std::vector<std::string> RetrieveCommandLine() const;

  // Whether the first word may be taken as a value (state 1, empty, or not
  // beginning with "-").
  bool FirstMayBeValue() const;
  int State() const { return state_; }
  const std::vector<std::string>& Words() const { return commandLine_; }

 private:
  std::vector<std::string> commandLine_;
  int state_ = 0;
};

inline Lexer New(std::vector<std::string> words) { return Lexer(std::move(words)); }

}  // namespace zorv::command::lexer
