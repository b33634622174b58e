#include "clientcommands/login/login_flow.h"
#include "interactive/target_info.h"
#include "platform/files.h"
#include "storage/file/storage.h"
#include "support/localize/localize.h"
#include "terminal/printer/printer.h"

namespace zorv::login {
namespace {

std::string tip(const localize::Entry& entry, const std::string& command) {
  return localize::Sprintf(entry, printer::Simple(command).Code().String());
}

}  // namespace

result::RunResult renderLoginSuccess(const configuration::Reader& cfg,
                                     const std::string& serverMessage) {
  const std::string block =
      "\n" + interactive::BuildTargetInformation(cfg) + "\n\n" +
      localize::Sprintf(localize::LoginStoredConfigFile,
                        platform::SystemPathForm(cfg.Files().GetConfigurationFilePath())) +
      "\n";
  printer::Simple(block).Info().Println();
  printer::TipsBox({tip(localize::LoginTipGlobalAccountFavorites, "zorv target --set-favorites"),
                    tip(localize::LoginTipExecutionInCurrentTarget, "zorv target"),
                    tip(localize::LoginTipFeedback, "zorv feedback")})
      .Println();
  return result::Ok("").WithServerMessage(serverMessage).Build();
}

}  // namespace zorv::login
