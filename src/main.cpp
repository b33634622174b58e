#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/process_result.h"
#include "storage/file/file.h"
#include "support/correlationid/correlationid.h"
#include "support/secrets/secrets.h"

namespace {

// A closed standard stream would be taken over by the next file or socket
// the program opens, so that prompts read from it or output lands in it.
void reopenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A password, a JWT or the session may be in memory at any time of the run
  // (the command line holds a password given as parameter from the start):
  // no core file of this process may hold them.
  zorv::secrets::KeepOutOfCoreDumps();
  // A reader of standard output or of the error stream that went away must
  // not end the run: such writes fail quietly and the exit code stays the
  // result's. Other failed writes on standard output end the run as an
  // error (processResult).
  std::signal(SIGPIPE, SIG_IGN);
  reopenClosedStandardStreams();
  zorv::correlationid::CorrelationID();
  std::vector<std::string> args(argv + 1, argv + argc);
  const zorv::result::RunResult r = zorv::app::Run(args);
  const int exitCode = zorv::app::processResult(r, []() -> std::optional<std::string> {
    if (zorv::file::IsCacheDirHealthy()) return std::nullopt;
    auto root = zorv::file::GetRootDirectoryOfCliCacheFiles();
    return root.ok() ? *root : std::string();
  });
  std::fflush(stdout);
  return exitCode;
}
