#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/process_result.h"
#include "correlationid/correlationid.h"

int main(int argc, char** argv) {
  zorv::correlationid::CorrelationID();
  std::vector<std::string> args(argv + 1, argv + argc);
  const zorv::result::RunResult r = zorv::app::Run(args);
  zorv::app::processResult(r);
  std::fflush(stdout);
  return r.ExitCode();
}
