#include "app/process_result.h"

#include <cstdio>

namespace zorv::app {

void processResult(const result::RunResult& r) {
  if (!r.ErrorText().empty()) std::fprintf(stderr, "%s\n", r.ErrorText().c_str());
  if (!r.OutputText().empty()) std::fprintf(stdout, "%s\n", r.OutputText().c_str());
}

}  // namespace zorv::app
