#include "support/usererr/usererr.h"

#include <cstdio>
#include <cstdlib>

#include "support/logger/logger.h"

namespace zorv::usererr {

Error ErrorBuilder::Error() const {
  std::string text = text_.String();
  if (cause_) {
    if (text.empty()) {
      InternalError(localize::Sprintf(localize::UsererrMissingUserMessage, cause_->Message()));
    }
    logger::LogS(text);
  }
  return usererr::Error(std::move(text), exitCode_, cause_, showCorrelationID_);
}

ErrorBuilder NewUserErrorBuilder(ExitCode exitCode) {
  return exitCode == ExitCode::Canceled ? NewCanceledBuilder() : NewErrorBuilder();
}

void InternalError(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace zorv::usererr
