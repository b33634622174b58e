#include <algorithm>

#include "clientcommands/login/login_flow.h"
#include "interactive/global_account_choice.h"
#include "interactive/letter_case.h"
#include "protocol/commands.h"
#include "storage/configuration/configuration.h"
#include "support/json/json.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "terminal/input/input.h"
#include "terminal/printer/stream.h"

namespace zorv::login {
namespace {

usererr::Result<std::vector<configuration::GlobalAccount>> decodeGlobalAccounts(
    const std::string& body) {
  usererr::Result<json::Value> parsed = json::Parse(body);
  if (!parsed) return parsed.error();
  std::vector<configuration::GlobalAccount> accounts;
  if (parsed->IsNull()) return accounts;
  if (!parsed->IsArray()) {
    return usererr::Error::Technical("the global account list is not a JSON array");
  }
  for (const json::Value& item : parsed->Items()) {
    usererr::Result<configuration::GlobalAccount> account =
        configuration::DecodeGlobalAccount(item);
    if (!account) return account.error();
    accounts.push_back(std::move(*account));
  }
  return accounts;
}

AccountSelection ended(result::RunResult result) { return {{}, std::move(result)}; }

AccountSelection chosen(configuration::GlobalAccount account) {
  return {std::move(account), std::nullopt};
}

// Without the list the login goes on with the subdomain given or the one of
// the previous login, unchecked.
AccountSelection fallbackWithoutValidation(const configuration::Reader& cfg,
                                           const command::ParameterValueAccessor& parameterValues,
                                           const std::string& previousSubdomain,
                                           const loginInformation& previousLogin,
                                           const GlobalAccountList& list) {
  logger::Log(localize::LogLoginGlobalaccountNoAccountsService);
  std::string subdomain;
  if (parameterValues.IsSet("subdomain")) {
    subdomain = parameterValues.Value("subdomain");
    logger::Logf(localize::LogLoginGlobalaccountFallbackParameter, subdomain);
  } else if (isReLogin(cfg, previousLogin)) {
    subdomain = previousSubdomain;
    logger::Logf(localize::LogLoginGlobalaccountFallbackPreviousLogin, subdomain);
  }
  if (!subdomain.empty()) return chosen({"", subdomain, ""});
  const std::string hint = localize::Sprintf(localize::LoginTryWithSubdomain);
  const std::string serverMessage =
      list.serverMessage.empty() ? hint : list.serverMessage + "<br><br>" + hint;
  return ended(result::Error(*list.error).WithServerMessage(serverMessage).Build());
}

AccountSelection findBySubdomain(const std::vector<configuration::GlobalAccount>& accounts,
                                 const std::string& subdomain) {
  const auto match = std::ranges::find_if(accounts, [&](const configuration::GlobalAccount& a) {
    return !subdomain.empty() && interactive::EqualIgnoringCase(a.Subdomain, subdomain);
  });
  if (match != accounts.end()) return chosen(*match);
  return ended(
      result::Error(usererr::NewFailure(localize::ProtocolFailGaNotFound, subdomain)).Build());
}

}  // namespace

GlobalAccountList getGlobalAccounts(const configuration::Reader& cfg,
                                    const protocol::Connection& connection) {
  const protocol::CommandExecutionResponse response = protocol::PostGlobalAccountsOfUserRequest(
      {cfg.ServerURL(), cfg.SessionID(), "", options::RunOptions.Format, connection});
  GlobalAccountList list;
  if (response.Error || response.Status != 200) {
    usererr::ErrorBuilder builder = usererr::NewErrorBuilder();
    builder.OutputLine(localize::LoginErrorGettingGlobalAccounts).ShowCorrelationID();
    if (response.Error) builder.Cause(*response.Error);
    list.error = builder.Error();
    list.serverMessage = response.ServerMessage.value;
    return list;
  }
  usererr::Result<std::vector<configuration::GlobalAccount>> accounts =
      decodeGlobalAccounts(response.Body);
  if (!accounts) {
    logger::Logf(localize::LogGaListBadResponse, accounts.error().Message());
    list.error = usererr::NewError(localize::LoginErrorReadingGlobalAccounts);
    return list;
  }
  list.accounts = std::move(*accounts);
  return list;
}

AccountSelection selectWithPossibleDialog(const configuration::Reader& cfg,
                                          std::vector<configuration::GlobalAccount> globalAccounts,
                                          const std::string& previousSubdomain,
                                          const loginInformation& previousLogin) {
  const bool alwaysAsk = cfg.LoginShowGlobalAccounts();
  if (!alwaysAsk && globalAccounts.size() == 1) {
    const configuration::GlobalAccount& only = globalAccounts.front();
    if (!previousSubdomain.empty() && previousSubdomain != only.Subdomain) {
      printer::Fprintln(printer::Console(), "");
      printer::Fprintln(printer::Console(),
                        localize::Sprintf(localize::LoginHintGlobalAccountNoLongerAvailable));
    }
    return chosen(only);
  }
  if (!alwaysAsk && isReLogin(cfg, previousLogin) && !previousSubdomain.empty()) {
    const auto previous =
        std::ranges::find_if(globalAccounts, [&](const configuration::GlobalAccount& a) {
          return interactive::EqualIgnoringCase(a.Subdomain, previousSubdomain);
        });
    if (previous != globalAccounts.end()) return chosen(*previous);
  }
  printer::Fprintln(printer::Console(), "");
  usererr::Result<configuration::GlobalAccount> account =
      interactive::SelectGlobalAccount(cfg, globalAccounts, !alwaysAsk);
  if (!account) {
    // Without a terminal nothing can choose: the account is then named on
    // the command line.
    if (input::StdinIsConsole()) return ended(result::Error(account.error()).Build());
    return ended(
        result::Error(input::WithTip(account.error(), localize::LoginTryWithSubdomain)).Build());
  }
  return chosen(std::move(*account));
}

AccountSelection selectGlobalAccount(configuration::ReadWriter& cfg,
                                     const protocol::Connection& connection,
                                     const command::ParameterValueAccessor& parameterValues,
                                     const std::string& previousSubdomain,
                                     const loginInformation& previousLogin) {
  const GlobalAccountList list = getGlobalAccounts(cfg, connection);
  if (list.error) {
    return fallbackWithoutValidation(cfg, parameterValues, previousSubdomain, previousLogin, list);
  }
  if (list.accounts.empty()) {
    return ended(result::Error(usererr::NewError(localize::LoginErrorNoGlobalAccounts)).Build());
  }
  if (parameterValues.IsSet("subdomain")) {
    return findBySubdomain(list.accounts, parameterValues.Value("subdomain"));
  }
  return selectWithPossibleDialog(cfg, list.accounts, previousSubdomain, previousLogin);
}

}  // namespace zorv::login
