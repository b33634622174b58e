#include "clientcommands/feedback/feedback.h"

#include <string>

#include "protocol/osspecifics/browser.h"
#include "storage/configuration/configuration.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/usererr/usererr.h"

namespace zorv::clientcommands {
namespace {

std::string feedbackPage(const std::string& serverURL) { return serverURL + "/feedback"; }

}  // namespace

std::string FeedbackURL(const std::string& serverURL) {
  return feedbackPage(serverURL) + "/" + client::VersionWithPrefix();
}

result::RunResult runFeedback(const run::Context& ctx) {
  const std::string serverURL = ctx.configuration.ServerURL();
  const usererr::MaybeError failure = osspecifics::OpenInUserAgent(FeedbackURL(serverURL));
  localize::WriteStdout(localize::Sprintf(localize::FeedbackOpenBrowser, feedbackPage(serverURL)) +
                        "\n");
  if (!failure) {
    osspecifics::GiveBrowserTimeToOpen();
    return result::Ok("").Build();
  }
  logger::LogS(failure->Message());
  localize::WriteStdout("\n");
  return result::Error(usererr::NewErrorBuilder()
                           .OutputLine(localize::FeedbackOpenBrowserFailed)
                           .Cause(*failure)
                           .Error())
      .Build();
}

}  // namespace zorv::clientcommands
