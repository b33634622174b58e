#include "app/server_command.h"

#include "app/run_command.h"
#include "command/cache/cache.h"
#include "command/execution/execution.h"
#include "configuration/configuration.h"
#include "help/command_run_pages.h"
#include "localize/localize.h"
#include "usererr/usererr.h"

namespace zorv::app {
namespace {

// Until the suggestions page exists, an unknown command is a plain failure
// that names what was typed: exit code 2, or 1 when no catalogue could be
// had at all.
result::RunResult invalidCommand(const std::string& action, const std::string& qualifiedType,
                                 int exitCode) {
  const std::array<localize::Arg, 3> parts{
      localize::Sprintf(localize::GeneratorInvalidCommandPrefix) + ":", action, qualifiedType};
  std::string text = localize::Format("%s %s %s", parts);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return result::Error(usererr::Error(text, exitCode)).Build();
}

}  // namespace

result::RunResult runServerCommand(const std::string& action, command::lexer::Lexer& lex) {
  if (!lex.FirstMayBeValue()) return invalidCommand(action, "", 2);
  const std::string qualifiedType = *lex.PopValue();

  const configuration::Reader& config = configuration::GetReader();
  auto metadata = command::cache::GetMetadata(config.ServerURL());
  if (!metadata.ok()) return result::Error(metadata.error()).Build();

  auto found = command::GetCommandForExecution(*metadata, action, qualifiedType);
  if (!found.ok()) {
    // Definitions of the cached catalogue are decoded when first used, so a
    // damaged cache file can show up only here: download the catalogue once
    // more and look again.
    if (command::cache::RefreshMetadata(config.ServerURL())) {
      return result::Error(found.error()).Build();
    }
    metadata = command::cache::GetMetadata(config.ServerURL());
    if (!metadata.ok()) return result::Error(metadata.error()).Build();
    found = command::GetCommandForExecution(*metadata, action, qualifiedType);
    if (!found.ok()) return result::Error(found.error()).Build();
  }
  if (!found->has_value()) return invalidCommand(action, qualifiedType, 2);
  command::Execution& execution = **found;
  if (execution.Definition().Help.Experimental && !config.ExperimentalCommands()) {
    return help::BuildExperimentalCommandNotEnabledHelp();
  }
  return runCommand(lex, execution, config);
}

}  // namespace zorv::app
