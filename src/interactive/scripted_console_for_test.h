#pragma once

// Test support: standard input replaced by a pipe holding the typed answers
// (so it is no console), hidden password answers taken from a list, and
// everything shown on standard output (printed lines and prompts) collected
// in one transcript.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/streams.h"
#include "support/testing/piped_input.h"
#include "terminal/input/console.h"
#include "terminal/input/input.h"
#include "terminal/printer/stream.h"

namespace zorv::interactive::testing {

class ScriptedConsole {
 public:
  // `typed`: the visible answers, each followed by a line end; `passwords`:
  // the answers of the hidden password question, in order; when they run
  // out the question fails as it does where hidden input is not possible.
  explicit ScriptedConsole(const std::vector<std::string>& typed,
                           std::vector<std::string> passwords = {})
      : passwords_(passwords.begin(), passwords.end()) {
    std::string input;
    for (const std::string& line : typed) input += line + "\n";
    in_ = testsupport::PipeHolding(input);
    input::SetStdReadWriterForTest(in_, platform::kStdout, platform::kStderr);
    input::SetStyledOutput([this](std::string_view text) { out_.Write(text); });
    printer::SetStandardStreamsForTest(&out_, &err_);
    savedPasswordReader_ = input::PasswordReader;
    input::PasswordReader = [this](input::LineScanner& scanner) -> usererr::Result<std::string> {
      ++passwordQuestions_;
      if (passwords_.empty()) return input::ReadHiddenLine(scanner);
      std::string answer = passwords_.front();
      passwords_.pop_front();
      out_.Write("\n");
      return answer;
    };
  }
  ~ScriptedConsole() {
    input::PasswordReader = savedPasswordReader_;
    printer::SetStandardStreamsForTest(nullptr, nullptr);
    input::SetStyledOutput(nullptr);
    input::SetStdReadWriterForTest(platform::kStdin, platform::kStdout, platform::kStderr);
    platform::CloseDescriptor(in_);
  }
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  // Everything shown on standard output so far.
  const std::string& Shown() const { return out_.str(); }
  int PasswordQuestions() const { return passwordQuestions_; }

 private:
  int in_ = -1;
  std::deque<std::string> passwords_;
  int passwordQuestions_ = 0;
  printer::BufferStream out_;
  printer::BufferStream err_;
  input::Reader savedPasswordReader_;
};

}  // namespace zorv::interactive::testing
