#include "app/dispatch.h"

#include "client/client.h"
#include "localize/localize.h"
#include "logger/logger.h"
#include "options/options.h"
#include "usererr/usererr.h"

namespace zorv::app {
namespace {

result::RunResult notAvailable() {
  return result::Error(usererr::NewFailure(localize::AppErrorNotImplemented)).Build();
}

result::RunResult showHelp(const std::vector<std::string>& words) {
  (void)words;
  logger::Log(localize::LogShowingHelp);
  return notAvailable();
}

}  // namespace

void logClientInformation() {}

result::RunResult doRun(command::lexer::Lexer& lex) {
  if (options::RunOptions.Version) {
    return result::Ok(client::ProductAndVersion()).HideExitCodeRendering().Build();
  }
  options::ApplyHelpActionWord(lex);
  if (options::RunOptions.Help) return showHelp(lex.RetrieveCommandLine());

  std::optional<std::string> action;
  if (lex.FirstMayBeValue()) action = lex.PopValue();
  if (!options::RunOptions.HelpAll && action) {
    return notAvailable();
  }
  return showHelp({});
}

}  // namespace zorv::app
