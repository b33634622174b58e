#include "app/server_command.h"

#include "app/run_command.h"
#include "command/cache/cache.h"
#include "command/clientregistry/registry.h"
#include "command/execution/execution.h"
#include "help/command_run_pages.h"
#include "help/invalid_command_help.h"
#include "storage/configuration/configuration.h"
#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "support/usererr/usererr.h"

namespace zorv::app {

result::RunResult RunServerCommand(const run::Context& ctx, const std::string& action,
                                   command::lexer::Lexer& lex) {
  if (!lex.FirstMayBeValue())
    return help::BuildInvalidCommandHelp(ctx, terminal::SanitizeText(action), "",
                                         clientcommands::GetClientCommands().Groups);
  const std::string qualifiedType = *lex.PopValue();

  const configuration::Reader& config = ctx.configuration;
  auto metadata = ctx.metadata.GetMetadataFor(config.ServerURL(), qualifiedType);
  if (!metadata.ok()) return result::Error(metadata.error()).Build();

  auto found = command::GetCommandForExecution(*metadata, action, qualifiedType);
  if (!found.ok()) {
    // Definitions of the cached catalogue are decoded when first used, so a
    // damaged cache file can show up only here: download the catalogue once
    // more and look again.
    if (ctx.metadata.RefreshMetadata(config.ServerURL())) {
      return result::Error(found.error()).Build();
    }
    metadata = ctx.metadata.GetMetadataFor(config.ServerURL(), qualifiedType);
    if (!metadata.ok()) return result::Error(metadata.error()).Build();
    found = command::GetCommandForExecution(*metadata, action, qualifiedType);
    if (!found.ok()) return result::Error(found.error()).Build();
  }
  if (!found->has_value())
    return help::BuildInvalidCommandHelp(ctx, terminal::SanitizeText(action),
                                         terminal::SanitizeText(qualifiedType),
                                         clientcommands::GetClientCommands().Groups);
  command::Execution& execution = **found;
  if (execution.Definition().Help.Experimental && !config.ExperimentalCommands()) {
    return help::BuildExperimentalCommandNotEnabledHelp();
  }
  if (auto err = configuration::LoadSessionID(ctx.configuration))
    return result::Error(*err).Build();
  return runCommand(ctx, lex, execution);
}

}  // namespace zorv::app
