#include "help/info_pages.h"

#include <string>
#include <vector>

#include "help/blocks.h"
#include "help/results.h"
#include "help/reusable_texts.h"
#include "interactive/client_info.h"
#include "protocol/user_agent.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "terminal/printer/printer.h"

namespace zorv::help {
namespace {

result::RunResult buildInfoPage(const run::Context& ctx, bool loginHint) {
  logger::Logf(localize::LogCurrentClientVersion, client::Version());
  // The information refreshed from the server falls back on the cache when
  // the server cannot be reached, not when this run cannot make requests.
  if (options::RunOptions.Info) {
    if (usererr::MaybeError refused = protocol::CheckUserAgent()) {
      return result::Error(*refused).Build();
    }
  }
  // In JSON the page is the client information alone, for scripts.
  if (options::RunOptions.Format == "json") {
    if (options::RunOptions.Info) interactive::RefreshMetadataForInformation(ctx);
    return result::Ok(interactive::BuildClientInformationJSON(ctx.configuration, ctx.metadata))
        .Build();
  }
  const reusableTexts texts = makeReusableTexts();
  Lines lines;
  printerTitleAndUsage(lines, texts.Usage);
  if (options::RunOptions.Info) {
    for (std::string& line : interactive::BuildClientInformationRefreshingMetadata(ctx)) {
      lines.push_back(printer::Simple(std::move(line)).Info());
    }
  }
  documentationBlock(lines, texts);
  tipsBox(lines, {loginHint ? texts.LoginHint : texts.TargetHelpHint, texts.FeedbackHint,
                  texts.GeneralHelpHint});
  return successResult(printer::SPrintln(lines));
}

}  // namespace

result::RunResult BuildInfo(const run::Context& ctx) { return buildInfoPage(ctx, false); }

result::RunResult BuildInfoWithLoginHint(const run::Context& ctx) {
  return buildInfoPage(ctx, true);
}

result::RunResult BuildVersionInfo() { return successResult(client::ProductAndVersion()); }

}  // namespace zorv::help
