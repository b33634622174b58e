#include "help/command_run_pages.h"

#include "help/blocks.h"
#include "help/command_usage.h"
#include "help/results.h"
#include "help/reusable_texts.h"
#include "support/localize/localize.h"
#include "terminal/printer/printer.h"

namespace zorv::help {

result::RunResult BuildInvalidParameterHelp(const std::string& message,
                                            const command::Execution& execution) {
  const Lines lines = {printer::Simple(message).Text(), printer::EmptyText().Text(),
                       printer::Simple(buildCommandUsage(execution)).Info()};
  return errorResult(printer::SPrintln(lines));
}

result::RunResult BuildNotLoggedInError() {
  const reusableTexts texts = makeReusableTexts();
  Lines lines = {printer::Localized(localize::GeneratorNotLoggedIn).Text()};
  tipsBox(lines, {texts.LoginHint, texts.GeneralHelpHint});
  return failureResult(printer::SPrintln(lines));
}

result::RunResult BuildExperimentalCommandNotEnabledHelp() {
  const Lines lines = {printer::Localized(localize::HelpCommandMarkedExperimental).Error(),
                       printer::EmptyText().Text(),
                       printer::Localized(localize::HelpHintEnableExperimentalCommands).Text()};
  return failureResult(printer::SPrintln(lines));
}

}  // namespace zorv::help
