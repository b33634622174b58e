#include "app/dispatch.h"

#include "app/server_command.h"
#include "app/services.h"
#include "clientcommands/dispatch/clientcommands.h"
#include "help/command_run_pages.h"
#include "help/dispatch.h"
#include "help/info_pages.h"
#include "interactive/client_info.h"
#include "storage/configuration/configuration.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "support/usererr/usererr.h"

namespace zorv::app {
namespace {

bool loggedIn(const run::Context& ctx) { return !ctx.configuration.SessionID().empty(); }

// Help asked for explicitly, else the info page.
result::RunResult showHelp(const run::Context& ctx, const std::vector<std::string>& words) {
  logger::Log(localize::LogShowingHelp);
  if (options::RunOptions.Help || options::RunOptions.HelpAll) {
    return help::ShowExplicitHelp(ctx, words, options::RunOptions.HelpAll);
  }
  if (auto err = configuration::LoadSessionID(ctx.configuration))
    return result::Error(*err).Build();
  return loggedIn(ctx) ? help::BuildInfo(ctx) : help::BuildInfoWithLoginHint(ctx);
}

result::RunResult runClientCommand(const run::Context& ctx, command::lexer::Lexer& lex,
                                   command::Execution& exec) {
  logger::Log(localize::LogCommandPreparingExecution);
  const clientcommands::Policy& policy = clientcommands::PolicyOf(exec.Action());
  if (policy.usesSession) {
    if (auto err = configuration::LoadSessionID(ctx.configuration))
      return result::Error(*err).Build();
  }
  const configuration::Reader& config = ctx.configuration;
  if (policy.needsLogin && config.SessionID().empty()) return help::BuildNotLoggedInError();
  if (!options::RunOptions.Config.empty() && policy.configOptionRefusal) {
    return result::Error(usererr::NewFailure(*policy.configOptionRefusal)).Build();
  }
  command::ExecutionServices services;
  services.configuration = &config;
  auto values = exec.ReadParameterValues(lex, services);
  if (!values.ok()) return help::BuildInvalidParameterHelp(values.error().Message(), exec);
  return clientcommands::RunClientCommand(ctx, exec.Action(), exec.QualifiedType(), *values);
}

}  // namespace

std::optional<command::Execution> getClientCommand(const std::string& action,
                                                   command::lexer::Lexer& lex) {
  if (auto exec = clientcommands::GetClientCommandExecution(action)) return exec;
  const std::optional<std::string> next = lex.PeekFirst();
  if (!next) return std::nullopt;
  auto exec = clientcommands::GetClientCommandExecutionWithObjectType(action, *next);
  if (exec && lex.FirstMayBeValue()) lex.PopValue();
  return exec;
}

void LogClientInformation(const run::Context& ctx) {
  if (!logger::IsEnabled()) return;
  for (const std::string& line : interactive::BuildClientInformation(ctx)) logger::LogS(line);
}

result::RunResult doRun(const run::Context& ctx, command::lexer::Lexer& lex) {
  if (options::RunOptions.Version) return help::BuildVersionInfo();
  options::ApplyHelpActionWord(lex);
  if (options::RunOptions.Help) return showHelp(ctx, lex.RetrieveCommandLine());

  std::optional<std::string> action;
  if (lex.FirstMayBeValue()) action = lex.PopValue();
  if (!options::RunOptions.HelpAll && action) {
    if (auto exec = getClientCommand(*action, lex)) return runClientCommand(ctx, lex, *exec);
    return RunServerCommand(ctx, *action, lex);
  }
  return showHelp(ctx, {});
}

}  // namespace zorv::app
