#pragma once

#include <string>

#include "support/usererr/usererr.h"

namespace zorv::result {

class RunResultBuilder;
RunResultBuilder Ok(std::string out);
RunResultBuilder Error(const usererr::Error& error);
RunResultBuilder Help(std::string out);
RunResultBuilder Answer(std::string out);
RunResultBuilder AnswerError(std::string err);

// The outcome of one run: output text, error text, server message (lines
// joined by "<br>"), exit code and whether the status word is hidden.
class RunResult {
 public:
  const std::string& ErrorText() const { return err_; }
  usererr::ExitCode ExitCode() const { return exitCode_; }
  bool ExitCodeRenderingHidden() const { return exitCodeRenderingHidden_; }
  const std::string& OutputText() const { return out_; }
  const std::string& ServerMessage() const { return serverMessage_; }
  // An answer to a program (a completion request): the texts are written as
  // they are, without line ends, status word or anything else.
  bool IsAnswer() const { return answer_; }

 private:
  friend class RunResultBuilder;
  friend RunResultBuilder Ok(std::string);
  friend RunResultBuilder Error(const usererr::Error&);
  friend RunResultBuilder Help(std::string);
  friend RunResultBuilder Answer(std::string);
  friend RunResultBuilder AnswerError(std::string);
  std::string out_;
  std::string err_;
  std::string serverMessage_;
  usererr::ExitCode exitCode_ = usererr::ExitCode::Ok;
  bool exitCodeRenderingHidden_ = false;
  bool answer_ = false;
};

class RunResultBuilder {
 public:
  RunResultBuilder& WithErrorText(std::string text) {
    r_.err_ = std::move(text);
    return *this;
  }
  RunResultBuilder& WithServerMessage(std::string text) {
    r_.serverMessage_ = std::move(text);
    return *this;
  }
  RunResultBuilder& HideExitCodeRendering() {
    r_.exitCodeRenderingHidden_ = true;
    return *this;
  }
  RunResult Build() const { return r_; }

 private:
  friend RunResultBuilder Ok(std::string);
  friend RunResultBuilder Error(const usererr::Error&);
  friend RunResultBuilder Help(std::string);
  friend RunResultBuilder Answer(std::string);
  friend RunResultBuilder AnswerError(std::string);
  RunResult r_;
};

// A successful result with the given output text.
RunResultBuilder Ok(std::string out);
// The result of a user error: its message (with the correlation ID when the
// error asks for it, the cause's text appended in verbose mode) on the error
// stream and its exit code.
RunResultBuilder Error(const usererr::Error& error);
// A help page: output text, status word hidden.
RunResultBuilder Help(std::string out);
// The answer to a completion request: the text on standard output exactly
// as given, exit code 0, nothing else printed.
RunResultBuilder Answer(std::string out);
// A completion request that cannot be answered: the message on the error
// stream exactly as given, exit code 1, nothing else printed.
RunResultBuilder AnswerError(std::string err);

}  // namespace zorv::result
