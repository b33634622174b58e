#include "app/process_result.h"

#include <string_view>

#include "support/localize/localize.h"
#include "support/options/options.h"
#include "support/terminal/sanitize.h"
#include "terminal/printer/printer.h"

namespace zorv::app {
namespace {

constexpr std::string_view kServerMessageSeparator = "<br>";

// The server's lines are outside text: shown, never executed.
void printServerLine(printer::Stream& err, std::string_view line) {
  printer::Fprintln(err, terminal::SanitizeText(line));
}

// A successful run in JSON format keeps the error stream empty so that the
// output can be piped into a JSON reader as it is.
printer::Stream& errorWriter(usererr::ExitCode exitCode, printer::Stream& err) {
  if (options::RunOptions.Format == "json" && exitCode == usererr::ExitCode::Ok)
    return printer::Discard();
  return err;
}

void printServerMessage(std::string_view message, printer::Stream& err) {
  size_t start = 0;
  while (true) {
    const size_t at = message.find(kServerMessageSeparator, start);
    if (at == std::string_view::npos) {
      printServerLine(err, message.substr(start));
      return;
    }
    printServerLine(err, message.substr(start, at - start));
    start = at + kServerMessageSeparator.size();
  }
}

void printStatus(usererr::ExitCode exitCode, printer::Stream& err) {
  switch (exitCode) {
    case usererr::ExitCode::Ok:
      printer::StatusOK(err);
      break;
    case usererr::ExitCode::Error:
      printer::StatusError(err);
      break;
    case usererr::ExitCode::Failed:
      printer::StatusFailed(err);
      break;
    case usererr::ExitCode::Canceled:
      printer::StatusCanceled(err);
      break;
  }
}

}  // namespace

int processResult(const result::RunResult& r, const CacheWarningDir& cacheWarningDir) {
  return processResult(r, cacheWarningDir, printer::Stdout(), printer::Stderr());
}

int processResult(const result::RunResult& r, const CacheWarningDir& cacheWarningDir,
                  printer::Stream& out, printer::Stream& errStream) {
  if (r.IsAnswer()) {
    // An answer that did not reach the shell whole is no answer.
    errStream.Write(r.ErrorText());
    out.Write(r.OutputText());
    return out.WriteError() ? usererr::ToInt(usererr::ExitCode::Error)
                            : usererr::ToInt(r.ExitCode());
  }
  usererr::ExitCode exitCode = r.ExitCode();
  bool printed = false;
  if (!r.ErrorText().empty()) {
    printer::Fprintln(errorWriter(exitCode, errStream), r.ErrorText());
    printed = true;
  }
  if (!r.OutputText().empty()) {
    printer::Fprintln(out, r.OutputText());
    printed = true;
  }
  // Output that did not arrive (a full disk, a device error) must not look
  // like success to a script.
  if (const std::optional<std::string> failure = out.WriteError()) {
    if (exitCode == usererr::ExitCode::Ok) exitCode = usererr::ExitCode::Error;
    printer::Fprintln(errStream, localize::Sprintf(localize::AppErrorWritingOutput, *failure));
    printed = true;
  }
  printer::Stream& err = errorWriter(exitCode, errStream);
  if (!r.ServerMessage().empty()) {
    if (printed) printer::Fprintln(err, "");
    printServerMessage(r.ServerMessage(), err);
  }
  // The health check runs on every invocation, whatever is shown.
  if (const std::optional<std::string> dir = cacheWarningDir ? cacheWarningDir() : std::nullopt) {
    printer::Fprintln(err, "");
    // A folder that cannot be found (no home folder to put it in) is named
    // as such rather than as an empty path.
    printer::Fprint(
        err, dir->empty() ? localize::Sprintf(
                                localize::CacheDirNotFoundWarning,
                                localize::Sprintf(localize::FileErrorCacheDirectoryNotRetrievable))
                          : localize::Sprintf(localize::CacheDirIssueWarning, *dir));
    printer::Fprintln(err, "");
  }
  if (!r.ExitCodeRenderingHidden()) {
    printer::Fprintln(err, "");
    printStatus(exitCode, err);
  }
  printer::Fprintln(err, "");
  return usererr::ToInt(exitCode);
}

}  // namespace zorv::app
