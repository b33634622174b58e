#pragma once

// Test support: standard input replaced by a pipe holding the typed answers
// (so it is no console), hidden password answers taken from a list, and
// everything shown on standard output (printed lines and prompts) collected
// in one transcript.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "support/testing/piped_input.h"
#include "terminal/console/console_for_test.h"

namespace zorv::interactive::testing {

class ScriptedConsole {
 public:
  // `typed`: the visible answers, each followed by a line end; `passwords`:
  // the answers of the hidden password question, in order; when they run
  // out the question fails as it does where hidden input is not possible.
  explicit ScriptedConsole(const std::vector<std::string>& typed,
                           std::vector<std::string> passwords = {})
      : passwords_(passwords.begin(), passwords.end()),
        in_(testsupport::PipeHolding(joinedLines(typed))),
        console_(in_) {
    console_->UseHiddenAnswers([this]() -> std::optional<std::string> {
      ++passwordQuestions_;
      if (passwords_.empty()) return std::nullopt;
      std::string answer = passwords_.front();
      passwords_.pop_front();
      return answer;
    });
  }
  ~ScriptedConsole() { platform::CloseDescriptor(in_); }
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  // Everything shown on standard output so far.
  const std::string& Shown() const { return console_.Out().str(); }
  int PasswordQuestions() const { return passwordQuestions_; }

 private:
  static std::string joinedLines(const std::vector<std::string>& typed) {
    std::string input;
    for (const std::string& line : typed) input += line + "\n";
    return input;
  }

  std::deque<std::string> passwords_;
  int passwordQuestions_ = 0;
  int in_ = -1;
  console::testing::ConsoleForTest console_;
};

}  // namespace zorv::interactive::testing
