#include "clientcommands/target/target.h"

#include <algorithm>

#include "clientcommands/target/hierarchy_decode.h"
#include "interactive/favorites_selection.h"
#include "interactive/global_account_choice.h"
#include "interactive/hierarchy_selection.h"
#include "interactive/target_info.h"
#include "protocol/commands.h"
#include "storage/configuration/configuration.h"
#include "support/json/json.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"
#include "support/options/options.h"
#include "support/usererr/output.h"
#include "terminal/printer/stream.h"

namespace zorv::clientcommands {
namespace {

using configuration::GlobalAccount;
using configuration::NodeHierarchy;
using configuration::TargetHierarchyItem;
using TargetPath = std::vector<TargetHierarchyItem>;

protocol::ServerContext serverContext(const run::Context& ctx) {
  const configuration::Reader& cfg = ctx.configuration;
  return {cfg.ServerURL(), cfg.SessionID(), cfg.Subdomain(), options::RunOptions.Format,
          ctx.connection};
}

// A request's user error together with the server's message for the user.
struct RequestError {
  usererr::Error error;
  std::string serverMessage;
};

template <typename T>
struct Answer {
  std::optional<T> value;
  std::optional<RequestError> failure;
};

template <typename T>
Answer<T> failed(usererr::Error error, std::string serverMessage = "") {
  return {std::nullopt, RequestError{std::move(error), std::move(serverMessage)}};
}

result::RunResult errorResult(const RequestError& failure) {
  return result::Error(failure.error).WithServerMessage(failure.serverMessage).Build();
}

usererr::Error invalidData(const usererr::Error& decodingError) {
  logger::Logf(localize::LogTargetCheckBadResponse, decodingError.Message());
  return usererr::NewError(localize::TargetInvalidData);
}

// The value of a 200 answer of an interactive request, decoded; any other
// status is unexpected there.
template <typename T, typename Decode>
Answer<T> interactiveAnswer(const protocol::CommandExecutionResponse& response, Decode decode) {
  if (response.Error) return failed<T>(*response.Error, response.ServerMessage.value);
  if (response.Status != 200) {
    return failed<T>(
        usererr::NewError(localize::ProtocolErrorResponseUnexpectedCode, response.Status),
        response.ServerMessage.value);
  }
  usererr::Result<T> decoded = decode(response.Body);
  if (!decoded) return failed<T>(invalidData(decoded.error()), response.ServerMessage.value);
  return {std::move(*decoded), std::nullopt};
}

Answer<std::vector<GlobalAccount>> getGlobalAccountList(const run::Context& ctx,
                                                        const std::string& subdomain) {
  return interactiveAnswer<std::vector<GlobalAccount>>(
      protocol::PostInteractiveTargetRequest(serverContext(ctx), subdomain,
                                             {{"globalAccount", "dummy"}}),
      DecodeGlobalAccountList);
}

Answer<NodeHierarchy> getHierarchyBeneathGlobalAccountWith(const run::Context& ctx,
                                                           const std::string& subdomain) {
  return interactiveAnswer<NodeHierarchy>(
      protocol::PostInteractiveTargetRequest(serverContext(ctx), subdomain, {}),
      DecodeNodeHierarchy);
}

Answer<std::vector<NodeHierarchy>> getCompleteNodeHierarchy(const run::Context& ctx,
                                                            const std::string& subdomain) {
  return interactiveAnswer<std::vector<NodeHierarchy>>(
      protocol::PostCompleteNodeHierarchyRequest(serverContext(ctx), subdomain, {}),
      DecodeNodeHierarchyList);
}

template <typename T, typename F>
usererr::Result<std::vector<T>> decodeList(const std::string& body, std::string_view what,
                                           F decodeItem) {
  usererr::Result<json::Value> parsed = json::Parse(body);
  if (!parsed) return parsed.error();
  std::vector<T> items;
  if (parsed->IsNull()) return items;
  if (!parsed->IsArray()) {
    return usererr::Error::Technical(std::string(what) + " is not a JSON array");
  }
  items.reserve(parsed->Items().size());
  for (const json::Value& item : parsed->Items()) {
    usererr::Result<T> decoded = decodeItem(item);
    if (!decoded) return decoded.error();
    items.push_back(std::move(*decoded));
  }
  return items;
}

// The node named by the parameters.
configuration::NodeIdentifier getTargetObjectTypeAndID(
    const command::ParameterValueAccessor& parameterValues) {
  if (parameterValues.IsSet("subaccount")) {
    return {std::string(configuration::kNodeTypeSubaccount), parameterValues.Value("subaccount")};
  }
  if (parameterValues.IsSet("directory")) {
    return {std::string(configuration::kNodeTypeDirectory), parameterValues.Value("directory")};
  }
  return {std::string(configuration::kNodeTypeGlobalAccount),
          parameterValues.Value("globalAccount")};
}

// What the target request found out.
struct TargetOutcome {
  int status = 0;
  std::string message;
  std::string serverMessage;
  usererr::MaybeError error;
  std::optional<TargetPath> found;
};

TargetOutcome postRequestAndUpdateConfiguration(
    const run::Context& ctx, const configuration::NodeIdentifier& node,
    const std::map<std::string, std::string>& parameterValues) {
  const protocol::CommandExecutionResponse response =
      protocol::PostTargetRequest(serverContext(ctx), parameterValues);
  TargetOutcome outcome{response.Status, response.Message, response.ServerMessage.value,
                        response.Error, std::nullopt};
  if (response.Error || response.Status != 200) return outcome;
  if (node.Type == configuration::kNodeTypeGlobalAccount) {
    usererr::Result<std::vector<GlobalAccount>> accounts = DecodeGlobalAccountList(response.Body);
    if (!accounts) {
      outcome.error = invalidData(accounts.error());
      outcome.status = 0;
      return outcome;
    }
    // Subdomains are compared exactly: the stored target must name the
    // account as the server spells it.
    const auto match = std::ranges::find_if(
        *accounts, [&](const GlobalAccount& a) { return a.Subdomain == node.ID; });
    if (match != accounts->end()) {
      outcome.found = TargetPath{{std::string(configuration::kNodeTypeGlobalAccount),
                                  match->Subdomain, match->GUID, match->DisplayName, std::nullopt}};
    }
    return outcome;
  }
  usererr::Result<NodeHierarchy> hierarchy = DecodeNodeHierarchy(response.Body);
  if (!hierarchy) {
    outcome.error = invalidData(hierarchy.error());
    outcome.status = 0;
    return outcome;
  }
  const TargetPath start{{std::string(configuration::kNodeTypeGlobalAccount), hierarchy->Subdomain,
                          hierarchy->GUID, hierarchy->DisplayName, std::nullopt}};
  auto [path, found] = configuration::FindNodeRecursive(node.Type, node.ID, start, *hierarchy);
  if (found) {
    logger::Logf(localize::LogTargetExists, node.Type, node.ID);
    outcome.found = std::move(path);
  }
  return outcome;
}

bool jsonAsked() { return options::RunOptions.Format == "json"; }

// The resulting target as JSON, for scripts.
result::RunResult targetJSONResult(const configuration::Reader& cfg) {
  return result::Ok(interactive::BuildTargetJSON(cfg)).Build();
}

result::RunResult okTarget(const configuration::Reader& cfg,
                           const configuration::NodeIdentifier& node) {
  if (jsonAsked()) return targetJSONResult(cfg);
  const localize::Entry& line = node.Type == configuration::kNodeTypeDirectory
                                    ? localize::ClientcommandsMessageTargetingDirectory
                                : node.Type == configuration::kNodeTypeSubaccount
                                    ? localize::ClientcommandsMessageTargetingSubaccount
                                    : localize::ClientcommandsMessageTargetingGa;
  output::UITextBuilder text = output::NewTextBuilder();
  text.OutputLinef(line, node.ID);
  text.OutputLineS("");
  text.OutputLineS(interactive::BuildTargetInformation(cfg));
  const TargetPath& path = cfg.TargetHierarchy();
  const auto has = [&](std::string_view type) {
    return std::ranges::any_of(path, [&](const TargetHierarchyItem& i) { return i.Type == type; });
  };
  if (has(configuration::kNodeTypeSubaccount)) {
    text.TipLine(localize::HelpTargetTipSpecifyParentSa);
    text.TipLine(localize::HelpTargetOverrideTargetSa);
  } else if (has(configuration::kNodeTypeDirectory)) {
    text.TipLine(localize::HelpTargetTipSpecifyParentDir);
    text.TipLine(localize::HelpTargetOverrideTargetDir);
  } else {
    text.TipLine(localize::HelpTargetOverrideTargetGa);
  }
  return result::Ok(text.String()).Build();
}

usererr::Error nodeNotFound(const configuration::NodeIdentifier& node) {
  if (node.Type == configuration::kNodeTypeSubaccount) {
    return usererr::NewErrorBuilder()
        .OutputLinef(localize::ClientcommandsErrorNonexistingSubaccount, node.ID)
        .TipLine(localize::ClientcommandsTipsUseListToFindSaID)
        .TipLine(localize::ClientcommandsTipsUseAssignCommandForSubaccountOfUser)
        .Error();
  }
  if (node.Type == configuration::kNodeTypeDirectory) {
    return usererr::NewErrorBuilder()
        .OutputLinef(localize::ClientcommandsErrorNonexistingDirectory, node.ID)
        .TipLine(localize::ClientcommandsTipsUseListToFindDirID)
        .TipLine(localize::ClientcommandsTipsUseAssignCommandForDirectoryOfUser)
        .Error();
  }
  return usererr::NewError(localize::ClientcommandsErrorNonexistingGlobalaccount, node.ID);
}

result::RunResult renderTargetResponse(const configuration::Reader& cfg,
                                       const configuration::NodeIdentifier& node,
                                       const TargetOutcome& outcome) {
  if (outcome.found) return okTarget(cfg, node);
  if (outcome.status == 0 && outcome.error) {
    return result::Error(*outcome.error).WithServerMessage(outcome.serverMessage).Build();
  }
  if (outcome.status == 200 || outcome.status == 403 || outcome.status == 404) {
    return result::Error(nodeNotFound(node)).WithServerMessage(outcome.serverMessage).Build();
  }
  return result::Error(
             usererr::NewErrorBuilder().OutputLineS(outcome.message).ShowCorrelationID().Error())
      .WithServerMessage(outcome.serverMessage)
      .Build();
}

// Asks for a place in the hierarchy of one global account; choosing to
// switch the global account asks for the account and starts again there.
Answer<TargetPath> selectIntermediateTarget(const run::Context& ctx, TargetPath target,
                                            std::string subdomain,
                                            std::vector<GlobalAccount> globalAccounts) {
  configuration::ReadWriter& cfg = ctx.configuration;
  for (;;) {
    Answer<NodeHierarchy> hierarchy = getHierarchyBeneathGlobalAccountWith(ctx, subdomain);
    if (usererr::MaybeError saved = cfg.Save()) {
      return failed<TargetPath>(*saved);
    }
    if (hierarchy.failure) return {std::nullopt, hierarchy.failure};
    usererr::Result<TargetPath> chosen = interactive::SelectTarget(*hierarchy.value, target);
    if (!chosen) return failed<TargetPath>(chosen.error());
    if (!chosen->empty()) return {std::move(*chosen), std::nullopt};
    printer::Fprintln(printer::Console(), "");
    usererr::Result<GlobalAccount> account =
        interactive::SelectGlobalAccount(cfg, globalAccounts, false);
    if (!account) return failed<TargetPath>(account.error());
    target = {{std::string(configuration::kNodeTypeGlobalAccount), account->Subdomain,
               account->GUID, account->DisplayName, std::nullopt}};
    subdomain = account->Subdomain;
  }
}

bool atMostHierarchyParameterSpecifiedExplicitlyByCommandCall(
    const command::ParameterValueAccessor& parameterValues) {
  const std::vector<std::string> given = parameterValues.SpecifiedExplicitlyByCommandCall();
  return given.empty() || (given.size() == 1 && given.front() == "hierarchy");
}

}  // namespace

usererr::Result<std::vector<GlobalAccount>> DecodeGlobalAccountList(const std::string& body) {
  return decodeList<GlobalAccount>(body, "the global account list",
                                   configuration::DecodeGlobalAccount);
}

std::vector<configuration::Favorites> MergeFavorites(std::vector<configuration::Favorites> stored,
                                                     const configuration::Favorites& chosen) {
  const bool selectsSome = chosen.SelectedGUIDs && !chosen.SelectedGUIDs->empty();
  const auto entry = std::ranges::find_if(
      stored, [&](const configuration::Favorites& f) { return f.ServerURL == chosen.ServerURL; });
  if (entry != stored.end()) {
    if (selectsSome) {
      *entry = chosen;
    } else {
      stored.erase(entry);
    }
  } else if (selectsSome) {
    stored.push_back(chosen);
  }
  return stored;
}

result::RunResult runTargetByParameters(const run::Context& ctx,
                                        const command::ParameterValueAccessor& parameterValues) {
  configuration::ReadWriter& cfg = ctx.configuration;
  const configuration::NodeIdentifier node = getTargetObjectTypeAndID(parameterValues);
  TargetOutcome outcome = postRequestAndUpdateConfiguration(ctx, node, parameterValues.ToMap());
  if (outcome.found) cfg.SetTargetHierarchy(*outcome.found);
  if (usererr::MaybeError saved = cfg.Save()) return result::Error(*saved).Build();
  return renderTargetResponse(cfg, node, outcome);
}

result::RunResult runNavigationalInteractiveTarget(const run::Context& ctx) {
  configuration::ReadWriter& cfg = ctx.configuration;
  const std::string subdomain = cfg.Subdomain();
  Answer<std::vector<GlobalAccount>> accounts = getGlobalAccountList(ctx, subdomain);
  if (accounts.failure) return errorResult(*accounts.failure);
  printer::Fprintln(printer::Console(), "");
  printer::Fprintln(printer::Console(), interactive::BuildTargetInformation(cfg));
  Answer<TargetPath> chosen =
      selectIntermediateTarget(ctx, cfg.TargetHierarchy(), subdomain, std::move(*accounts.value));
  if (chosen.failure) return errorResult(*chosen.failure);
  cfg.SetTargetHierarchy(std::move(*chosen.value));
  if (usererr::MaybeError saved = cfg.Save()) return result::Error(*saved).Build();
  printer::Fprintln(printer::Console(), "");
  if (jsonAsked()) return targetJSONResult(cfg);
  return result::Ok(interactive::BuildNowTargetingInformation(cfg)).Build();
}

// The whole tree of the last answer. Never destroyed: the tree of a large
// organisation is not taken apart at exit, when the process gives its
// memory back at once.
namespace {
std::vector<NodeHierarchy>& keptHierarchy() {
  static auto* const kept = new std::vector<NodeHierarchy>();
  return *kept;
}
}  // namespace

result::RunResult runWholeHierarchyInteractiveTarget(const run::Context& ctx) {
  configuration::ReadWriter& cfg = ctx.configuration;
  Answer<std::vector<NodeHierarchy>> hierarchy = getCompleteNodeHierarchy(ctx, cfg.Subdomain());
  if (usererr::MaybeError saved = cfg.Save()) return result::Error(*saved).Build();
  if (hierarchy.failure) return errorResult(*hierarchy.failure);
  std::vector<NodeHierarchy>& accounts = keptHierarchy();
  accounts = std::move(*hierarchy.value);
  usererr::Result<TargetPath> chosen =
      interactive::SelectFromCompleteNodeHierarchy(cfg, accounts, cfg.TargetHierarchy());
  if (!chosen) return result::Error(chosen.error()).Build();
  cfg.SetTargetHierarchy(std::move(*chosen));
  if (usererr::MaybeError saved = cfg.Save()) return result::Error(*saved).Build();
  printer::Fprintln(printer::Console(), "");
  if (jsonAsked()) return targetJSONResult(cfg);
  return result::Ok(interactive::BuildNowTargetingInformation(cfg)).Build();
}

result::RunResult runSetFavoritesInteractiveTarget(const run::Context& ctx) {
  configuration::ReadWriter& cfg = ctx.configuration;
  Answer<std::vector<GlobalAccount>> accounts = getGlobalAccountList(ctx, cfg.Subdomain());
  if (accounts.failure) return errorResult(*accounts.failure);
  interactive::FavoritesSelection selection =
      interactive::SelectGlobalAccountFavorites(*accounts.value, cfg, cfg.Favorites());
  if (selection.error) return result::Error(*selection.error).Build();
  cfg.SetFavorites(MergeFavorites(cfg.Favorites(), selection.favorites));
  if (usererr::MaybeError saved = cfg.Save()) {
    printer::Fprintln(printer::Console(), "");
    return result::Error(*saved).Build();
  }
  return result::Ok(interactive::BuildNowTargetingSetFavoritesInformation(selection.labels))
      .Build();
}

result::RunResult runTarget(const run::Context& ctx,
                            const command::ParameterValueAccessor& parameterValues) {
  if (atMostHierarchyParameterSpecifiedExplicitlyByCommandCall(parameterValues)) {
    if (parameterValues.AsBool("hierarchy")) return runWholeHierarchyInteractiveTarget(ctx);
    return runNavigationalInteractiveTarget(ctx);
  }
  if (parameterValues.AsBool("favorites")) return runSetFavoritesInteractiveTarget(ctx);
  return runTargetByParameters(ctx, parameterValues);
}

}  // namespace zorv::clientcommands
