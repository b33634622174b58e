#include "support/lexer/lexer.h"

namespace zorv::command::lexer {

bool Lexer::FirstMayBeValue() const {
  if (commandLine_.empty()) return false;
  const std::string& w = commandLine_.front();
  return state_ == 1 || w.empty() || w[0] != '-';
}

std::optional<std::string> Lexer::PopKey() {
  if (commandLine_.empty() || FirstMayBeValue()) return std::nullopt;
  std::string word = commandLine_.front();
  const size_t eq = word.find('=');
  if (eq == std::string::npos) {
    commandLine_.erase(commandLine_.begin());
    state_ = 0;
    return word;
  }
  commandLine_.front() = word.substr(eq + 1);
  state_ = 1;
  return word.substr(0, eq);
}

std::optional<std::string> Lexer::PopValue() {
  if (!FirstMayBeValue()) return std::nullopt;
  std::string word = std::move(commandLine_.front());
  commandLine_.erase(commandLine_.begin());
  state_ = 0;
  return word;
}

std::optional<std::string> Lexer::PeekFirst() const {
  if (commandLine_.empty()) return std::nullopt;
  return commandLine_.front();
}

bool Lexer::LastIsHelp() const { return !commandLine_.empty() && commandLine_.back() == "--help"; }

std::vector<std::string> Lexer::RetrieveCommandLine() const {
  std::vector<std::string> words = commandLine_;
  if (LastIsHelp()) words.pop_back();
  return words;
}

}  // namespace zorv::command::lexer
