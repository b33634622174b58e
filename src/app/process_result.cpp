#include "app/process_result.h"

#include <string_view>

#include "support/localize/localize.h"
#include "support/options/options.h"
#include "terminal/printer/printer.h"

namespace zorv::app {
namespace {

constexpr std::string_view kServerMessageSeparator = "<br>";

// A successful run in JSON format keeps the error stream empty so that the
// output can be piped into a JSON reader as it is.
printer::Stream& errorWriter(const result::RunResult& r, printer::Stream& err) {
  if (options::RunOptions.Format == "json" && r.ExitCode() == 0) return printer::Discard();
  return err;
}

void printServerMessage(std::string_view message, printer::Stream& err) {
  size_t start = 0;
  while (true) {
    const size_t at = message.find(kServerMessageSeparator, start);
    if (at == std::string_view::npos) {
      printer::Fprintln(err, message.substr(start));
      return;
    }
    printer::Fprintln(err, message.substr(start, at - start));
    start = at + kServerMessageSeparator.size();
  }
}

void printStatus(int exitCode, printer::Stream& err) {
  switch (exitCode) {
    case 0:
      printer::StatusOK(err);
      break;
    case 1:
      printer::StatusError(err);
      break;
    case 2:
      printer::StatusFailed(err);
      break;
    case 3:
      printer::StatusCanceled(err);
      break;
    default:
      break;
  }
}

}  // namespace

void processResult(const result::RunResult& r, const CacheWarningDir& cacheWarningDir) {
  processResult(r, cacheWarningDir, printer::Stdout(), printer::Stderr());
}

void processResult(const result::RunResult& r, const CacheWarningDir& cacheWarningDir,
                   printer::Stream& out, printer::Stream& errStream) {
  printer::Stream& err = errorWriter(r, errStream);
  bool printed = false;
  if (!r.ErrorText().empty()) {
    printer::Fprintln(err, r.ErrorText());
    printed = true;
  }
  if (!r.OutputText().empty()) {
    printer::Fprintln(out, r.OutputText());
    printed = true;
  }
  if (!r.ServerMessage().empty()) {
    if (printed) printer::Fprintln(err, "");
    printServerMessage(r.ServerMessage(), err);
  }
  // The health check runs on every invocation, whatever is shown.
  if (const std::optional<std::string> dir = cacheWarningDir ? cacheWarningDir() : std::nullopt) {
    printer::Fprintln(err, "");
    printer::Fprint(err, localize::Sprintf(localize::CacheDirIssueWarning, *dir));
    printer::Fprintln(err, "");
  }
  if (!r.ExitCodeRenderingHidden()) {
    printer::Fprintln(err, "");
    printStatus(r.ExitCode(), err);
  }
  printer::Fprintln(err, "");
}

}  // namespace zorv::app
