#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/execution/accessor.h"
#include "protocol/certificate.h"
#include "run/context.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/records.h"
#include "support/result/result.h"
#include "support/usererr/usererr.h"

// The steps of the login command, in the order in which it takes them.
namespace zorv::login {

// The previous login as the configuration had it before anything changed.
struct loginInformation {
  std::string serverURL;
  std::string mail;
  std::string authIssuer;
  std::string customIdp;
};
loginInformation CaptureLoginInformation(const configuration::Reader& cfg);

// An earlier server that is trusted without asking, like the default server.
inline constexpr std::string_view kLegacyDefaultServerURL = "https://cli-legacy.zorv.example";

// The component named in the support hint.
inline constexpr std::string_view kSupportComponent = "OST-ZORV-SUPPORT";

// A step that can end the command returns the result it ends with.
using errorResult = std::optional<result::RunResult>;

// The single sign-on mode: the value of --sso, or "none" without it.
std::string SingleSignOnMode(const command::ParameterValueAccessor& parameterValues);
// The mode must be "browser", "manual" or "none".
errorResult checkLoginParameters(const command::ParameterValueAccessor& parameterValues);

// Before authenticating: the first login's subdomain and user, the server
// URL, the identity provider, the certificate, the trust question and the
// command catalogue, in this order.
errorResult updateConfiguration(const run::Context& ctx,
                                const command::ParameterValueAccessor& parameterValues,
                                configuration::ReadWriter& cfg);
errorResult updateConfigurationForFirstLogin(const command::ParameterValueAccessor& parameterValues,
                                             configuration::ReadWriter& cfg);
errorResult updateServerURL(const command::ParameterValueAccessor& parameterValues,
                            configuration::ReadWriter& cfg);
void updateCustomIdp(const command::ParameterValueAccessor& parameterValues,
                     configuration::ReadWriter& cfg);
errorResult updateCommandMetadata(const run::Context& ctx,
                                  const command::ParameterValueAccessor& parameterValues,
                                  configuration::ReadWriter& cfg);

// The host name of a URL-like identity provider value; an origin key stays.
std::string normalizedCustomIdp(std::string_view customIdp);

// The certificate's subject and SHA-256 fingerprint; nothing without one.
void printServerCertficateInfo(const protocol::CertificateCheckResponse& response);

// Only a server chosen interactively that is neither a default server nor
// trusted already needs the user's confirmation.
bool urlConfirmationIsRequired(const command::ParameterValueAccessor& parameterValues,
                               const configuration::Reader& cfg);

// The error of a failed catalogue download at login: its text, "Could not
// log in to CLI server." and, for the default server, the support hint.
usererr::Error MetadataRefreshError(const usererr::Error& received, const std::string& serverURL);

// The global account list of the logged-in user.
struct GlobalAccountList {
  std::vector<configuration::GlobalAccount> accounts;
  std::string serverMessage;
  usererr::MaybeError error;
};
GlobalAccountList getGlobalAccounts(const configuration::Reader& cfg,
                                    const protocol::Connection& connection);

// The account to work in, or the result that ends the command.
struct AccountSelection {
  configuration::GlobalAccount account;
  errorResult error;
};
AccountSelection selectGlobalAccount(configuration::ReadWriter& cfg,
                                     const protocol::Connection& connection,
                                     const command::ParameterValueAccessor& parameterValues,
                                     const std::string& previousSubdomain,
                                     const loginInformation& previousLogin);
AccountSelection selectWithPossibleDialog(const configuration::Reader& cfg,
                                          std::vector<configuration::GlobalAccount> globalAccounts,
                                          const std::string& previousSubdomain,
                                          const loginInformation& previousLogin);

// Same server, identity provider, mail and issuer as the previous login.
bool isReLogin(const configuration::Reader& cfg, const loginInformation& previousLogin);

// The target information, where the configuration is stored and the tips.
result::RunResult renderLoginSuccess(const configuration::Reader& cfg,
                                     const std::string& serverMessage);

// The command: parameters checked, configuration prepared, authenticated,
// global account chosen, everything saved.
result::RunResult runLogin(const run::Context& ctx,
                           const command::ParameterValueAccessor& parameterValues);

}  // namespace zorv::login
