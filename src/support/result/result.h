#pragma once

#include <string>

#include "support/usererr/usererr.h"

namespace zorv::result {

class RunResultBuilder;
RunResultBuilder Ok(std::string out);
RunResultBuilder Error(const usererr::Error& error);
RunResultBuilder Help(std::string out);

// The outcome of one run: output text, error text, server message (lines
// joined by "<br>"), exit code and whether the status word is hidden.
class RunResult {
 public:
  const std::string& ErrorText() const { return err_; }
  usererr::ExitCode ExitCode() const { return exitCode_; }
  bool ExitCodeRenderingHidden() const { return exitCodeRenderingHidden_; }
  const std::string& OutputText() const { return out_; }
  const std::string& ServerMessage() const { return serverMessage_; }

 private:
  friend class RunResultBuilder;
  friend RunResultBuilder Ok(std::string);
  friend RunResultBuilder Error(const usererr::Error&);
  friend RunResultBuilder Help(std::string);
  std::string out_;
  std::string err_;
  std::string serverMessage_;
  usererr::ExitCode exitCode_ = usererr::ExitCode::Ok;
  bool exitCodeRenderingHidden_ = false;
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

}  // namespace zorv::result
