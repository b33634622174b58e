#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/process_result.h"
#include "correlationid/correlationid.h"
#include "file/file.h"

int main(int argc, char** argv) {
  zorv::correlationid::CorrelationID();
  std::vector<std::string> args(argv + 1, argv + argc);
  const zorv::result::RunResult r = zorv::app::Run(args);
  zorv::app::processResult(r, []() -> std::optional<std::string> {
    if (zorv::file::IsCacheDirHealthy()) return std::nullopt;
    auto root = zorv::file::GetRootDirectoryOfCliCacheFiles();
    return root.ok() ? *root : std::string();
  });
  std::fflush(stdout);
  return r.ExitCode();
}
