#include "app/app.h"

#include <cstdlib>

#include "app/autocomplete_dispatch.h"
#include "app/dispatch.h"
#include "app/mask.h"
#include "autocomplete/enablement/enablement.h"
#include "autocomplete/provider.h"
#include "command/cache/cache.h"
#include "format/jsonutil/filter.h"
#include "help/invalid_option_help.h"
#include "interactive/wait/timeout.h"
#include "platform/environment.h"
#include "protocol/http_client.h"
#include "protocol/protocol.h"
#include "run/context.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/settings/settings.h"
#include "storage/file/file.h"
#include "support/client/client.h"
#include "support/correlationid/correlationid.h"
#include "support/lexer/lexer.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "support/terminal/sanitize.h"
#include "support/text/join.h"
#include "terminal/console/console.h"
#include "terminal/theme/theme.h"

namespace zorv::app {
namespace {

std::string joinIndented(const std::vector<std::string>& words) {
  return text::Join(words, "\n    ");
}

// The environment variables that replace built-in values (see the README).
void wireDependenciesForTesting() {
  if (const char* server = std::getenv("ZORV_DEFAULTSERVER")) {
    configuration::SetDefaultServerURL(server);
  }
  if (const char* seconds = std::getenv("ZORV_MAX_RETRY_DURATION_SECONDS")) {
    protocol::SetMaxRetryDurationSeconds(seconds);
  }
  const char* minWait = std::getenv("ZORV_MIN_ALLOWED_ASYNC_WAIT_DURATION_SECONDS");
  wait::ApplyMinAllowedWaitDurationSeconds(minWait ? std::optional<std::string_view>(minWait)
                                                   : std::nullopt);
  if (auto path = platform::GetEnvironment("ZORV_SHELL_SPECIFIC_PATH")) {
    enablement::SetShellSpecificProfileFilePathForTesting(*path);
  }
}

// With "--jq", the answer of a successful run (JSON, since the option asks
// for that format) is replaced by the results of the expression. A failing
// run is left as it is: its error is what the user needs to see.
result::RunResult applyJqFilter(result::RunResult r) {
  const std::string& expression = options::RunOptions.Jq;
  if (expression.empty() || r.ExitCode() != usererr::ExitCode::Ok) return r;
  if (r.OutputText().empty() && r.ExitCodeRenderingHidden()) {
    return result::Error(usererr::NewError(localize::FormatJqAnswerNotJson)).Build();
  }
  if (r.OutputText().empty()) return r;
  usererr::Result<std::string> filtered =
      format::jsonutil::FilterOutput(r.OutputText(), expression);
  if (!filtered.ok()) return result::Error(filtered.error()).Build();
  // Texts from the answer are printed as they are, so they are made safe
  // for the terminal like every other outside text.
  return result::Ok(terminal::SanitizeText(*filtered))
      .WithErrorText(r.ErrorText())
      .WithServerMessage(r.ServerMessage())
      .Build();
}

}  // namespace

std::string getUserDefinedConfigLocation() {
  if (!options::RunOptions.Config.empty()) return options::RunOptions.Config;
  if (auto env = platform::GetEnvironment("ZORV_CLIENTCONFIG")) return *env;
  return "";
}

result::RunResult Run(const std::vector<std::string>& args) {
  wireDependenciesForTesting();
  localize::Init();
  configuration::settings::Init();
  // The console of this run: the process's own, or the one a test that runs
  // a command line has bound. The colour capability of its standard output
  // is fixed before anything is printed.
  console::Console& console = console::Current();
  console.StartupStdoutProfile();

  // A completion request is answered by the provider's Show operations.
  const autocomplete::InitializedProvider completion = autocomplete::InitProvider(args);
  if (completion.answer) return *completion.answer;
  const autocomplete::Provider& provider = completion.provider;
  command::lexer::Lexer lex(completion.words);
  const options::ParseResult parsed = options::InitOptions(lex);
  if (!parsed.ok()) {
    if (provider.IsActive()) return provider.ShowIncompleteOptionContinuations(parsed.failedKey);
    // The option as typed is outside text: shown, never executed.
    return help::BuildInvalidClientOptionHelp(terminal::SanitizeText(parsed.failedKey),
                                              terminal::SanitizeText(parsed.errorText));
  }

  logger::ConfigureLogging(options::RunOptions.Verbose);
  logger::Log(localize::LogSupportTraceActivated);
  logger::Logf(localize::LogVersionAndArguments, client::Version(), "\n    ",
               joinIndented(maskConfidentialParameterValues(args)));
  logger::Logf(localize::LogCorrelationId, correlationid::CorrelationID());

  if (auto err = file::SetFileStorageLocations(getUserDefinedConfigLocation())) {
    if (!provider.IsActive()) return result::Error(*err).Build();
  }
  // A session file left half-written by a killed run is removed at the next
  // ordinary start; a completion request (every TAB) writes nothing.
  if (!provider.IsActive()) file::CliFilesStorage().RemoveStaleSessionWrites();

  // A completion request runs on every TAB and writes nothing: without a
  // configuration yet it answers from the defaults.
  if (auto err = configuration::LoadConfiguration(provider.IsActive()
                                                      ? configuration::MissingFile::UseDefaults
                                                      : configuration::MissingFile::Create)) {
    logger::Log(localize::LogLoadingConfigFailed);
    return result::Error(*err).Build();
  }
  // The run context: what the dispatch hands down instead of process-wide
  // setters.
  // The catalogue cache of the run is never destroyed: a large catalogue is
  // not taken apart at exit, when the process gives its memory back at once.
  const protocol::Connection connection = protocol::RealConnection();
  static auto* const metadata = new command::cache::MetadataCache(
      command::cache::DefaultBackend(connection, configuration::GetReader().Files()));
  const run::Context ctx{configuration::GetReadWriter(), *metadata, connection, console};
  const configuration::Reader& config = ctx.configuration;
  options::MergeFromConfiguration(config.VerboseOption(), config.FormatOption());
  if (options::RunOptions.Verbose) logger::ConfigureLogging(true);
  // The client information names the login state, which would load the
  // session: a completion request needs neither.
  if (!provider.IsActive()) LogClientInformation(ctx);
  logger::Log(localize::LogLoadingConfigSucceeded);

  if (provider.IsActive()) return doRunAutocomplete(ctx, lex, provider);
  provider.Migrate(ctx);

  theme::SelectTheme(config.ThemeParameter());
  return applyJqFilter(doRun(ctx, lex));
}

}  // namespace zorv::app
