#include "help/info_pages.h"

#include <string>
#include <vector>

#include "help/blocks.h"
#include "help/results.h"
#include "help/reusable_texts.h"
#include "interactive/client_info.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "terminal/printer/printer.h"

namespace zorv::help {
namespace {

result::RunResult buildInfoPage(bool loginHint) {
  logger::Logf(localize::LogCurrentClientVersion, client::Version());
  const reusableTexts texts = makeReusableTexts();
  Lines lines;
  printerTitleAndUsage(lines, texts.Usage);
  if (options::RunOptions.Info) {
    for (std::string& line : interactive::BuildClientInformationRefreshingMetadata()) {
      lines.push_back(printer::Simple(std::move(line)).Info());
    }
  }
  documentationBlock(lines, texts);
  tipsBox(lines, {loginHint ? texts.LoginHint : texts.TargetHelpHint, texts.FeedbackHint,
                  texts.GeneralHelpHint});
  return successResult(printer::SPrintln(lines));
}

}  // namespace

result::RunResult BuildInfo() { return buildInfoPage(false); }

result::RunResult BuildInfoWithLoginHint() { return buildInfoPage(true); }

result::RunResult BuildVersionInfo() { return successResult(client::ProductAndVersion()); }

}  // namespace zorv::help
