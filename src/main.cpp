#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/process_result.h"
#include "platform/startup.h"
#include "storage/file/file.h"
#include "support/correlationid/correlationid.h"
#include "support/secrets/secrets.h"

int main(int argc, char** argv) {
  // A password, a JWT or the session may be in memory at any time of the run
  // (the command line holds a password given as parameter from the start):
  // no core file of this process may hold them.
  zorv::secrets::KeepOutOfCoreDumps();
  // A reader of standard output or of the error stream that went away does
  // not end the run: such writes fail quietly and the exit code stays the
  // result's. Other failed writes on standard output end the run as an
  // error (processResult).
  zorv::platform::PrepareProcess();
  zorv::correlationid::CorrelationID();
  const std::vector<std::string> args = zorv::platform::Arguments(argc, argv);
  const zorv::result::RunResult r = zorv::app::Run(args);
  const int exitCode = zorv::app::processResult(r, []() -> std::optional<std::string> {
    if (zorv::file::IsCacheDirHealthy()) return std::nullopt;
    auto root = zorv::file::GetRootDirectoryOfCliCacheFiles();
    return root.ok() ? *root : std::string();
  });
  std::fflush(stdout);
  return exitCode;
}
