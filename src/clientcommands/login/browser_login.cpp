#include "clientcommands/login/authentication.h"
#include "protocol/osspecifics/browser.h"
#include "support/client/client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "terminal/input/terminal_state.h"
#include "terminal/printer/printer.h"
#include "terminal/printer/stream.h"

namespace zorv::login {
namespace {

// Opens the page in the browser, or tells where to continue when no browser
// could be started; manual mode only prints the address.
void showSignInPage(const std::string& mode, const std::string& url) {
  if (mode != "browser") {
    printer::Localized(localize::BrowserLoginAuthenticateAt, url).Info().Println();
    return;
  }
  const std::string link = printer::Simple(url).Link().String();
  if (usererr::MaybeError e = osspecifics::OpenInUserAgent(url)) {
    logger::LogS(e->Message());
    printer::Localized(localize::BrowserLoginOpenBrowserFailed, link).Warning().Println();
    return;
  }
  osspecifics::GiveBrowserTimeToOpen();
  printer::Localized(localize::BrowserLoginOpenBrowserSuccess, link).Text().Println();
}

}  // namespace

std::string BrowserLoginURL(const std::string& serverURL, const std::string& loginID,
                            const std::string& customIdp) {
  return serverURL + "/login/" + client::VersionWithPrefix() + "/browser/" + loginID +
         protocol::OptionalCustomIdpPath(customIdp);
}

LoginOutcome DoBrowserLogin(const protocol::Connection& connection,
                            const command::ParameterValueAccessor& parameterValues,
                            configuration::ReadWriter& cfg) {
  const protocol::LoginCheckResponse check =
      protocol::ExecuteBrowserLoginCheck(connection, cfg.ServerURL(), cfg.CustomIdp());
  if (check.Error) return {check.ServerMessage.value, check.Error};

  const std::string loginID = check.Body.LoginID;
  showSignInPage(parameterValues.Value("sso"),
                 BrowserLoginURL(cfg.ServerURL(), loginID, cfg.CustomIdp()));
  if (usererr::MaybeError e = SaveKeepingPreviousLogin(cfg)) return {"", e};

  logger::Logf(localize::LogShowBrowserLoginParameters, cfg.ServerURL());
  const protocol::LoginResponse answer = [&] {
    // The user may end the wait with Ctrl+C: the shell's prompt then starts
    // on a line of its own.
    const input::LineEndOnSignal lineEnd;
    return protocol::ExecuteBrowserLogin(connection, cfg.ServerURL(), loginID, {cfg.CustomIdp()});
  }();
  if (answer.Error) return {answer.ServerMessage.value, answer.Error};
  printer::Fprintln(printer::Console(), "");
  StoreLoginAnswer(cfg, answer);
  return {answer.ServerMessage.value, std::nullopt};
}

}  // namespace zorv::login
