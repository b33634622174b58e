#include "support/result/result.h"

#include "support/correlationid/correlationid.h"
#include "support/options/options.h"
#include "support/terminal/sanitize.h"

namespace zorv::result {

RunResultBuilder Ok(std::string out) {
  RunResultBuilder b;
  b.r_.out_ = std::move(out);
  return b;
}

RunResultBuilder Error(const usererr::Error& error) {
  std::string text = error.Message();
  if (error.WithCorrelationID()) {
    text = localize::Sprintf(localize::ResultErrorMessageCorrelationId, text,
                             correlationid::CorrelationID());
  }
  if (error.Cause() != nullptr && options::RunOptions.Verbose) {
    // A technical cause may quote what a peer sent.
    text += " (" + terminal::SanitizeText(error.Cause()->Message()) + ")";
  }
  RunResultBuilder b;
  b.r_.err_ = std::move(text);
  b.r_.exitCode_ = error.ExitCode();
  return b;
}

RunResultBuilder Help(std::string out) {
  RunResultBuilder b;
  b.r_.out_ = std::move(out);
  b.r_.exitCodeRenderingHidden_ = true;
  return b;
}

RunResultBuilder Answer(std::string out) {
  RunResultBuilder b;
  b.r_.out_ = std::move(out);
  b.r_.answer_ = true;
  return b;
}

RunResultBuilder AnswerError(std::string err) {
  RunResultBuilder b;
  b.r_.err_ = std::move(err);
  b.r_.exitCode_ = usererr::ExitCode::Error;
  b.r_.answer_ = true;
  return b;
}

}  // namespace zorv::result
