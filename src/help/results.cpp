#include "help/results.h"

#include "support/usererr/usererr.h"

namespace zorv::help {

result::RunResult successResult(std::string page) { return result::Help(std::move(page)).Build(); }

result::RunResult errorResult(std::string page) {
  return result::Error(usererr::NewErrorS(std::move(page))).Build();
}

result::RunResult failureResult(std::string page) {
  return result::Error(usererr::NewFailureS(std::move(page))).Build();
}

}  // namespace zorv::help
