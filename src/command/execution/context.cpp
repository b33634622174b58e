#include "command/execution/context.h"

#include "storage/configuration/settings/settings.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::command {

namespace {

constexpr std::string_view kGlobalAccount = "globalAccount";
constexpr std::string_view kDirectory = "directory";
constexpr std::string_view kSubaccount = "subaccount";
constexpr std::string_view kAuthorizingDirectory = "authorizingDirectory";
constexpr std::string_view kSettingPrefix = "setting";

// The context variable name: the text without its leading and trailing
// braces.
std::string_view variableName(std::string_view contextValue) {
  while (!contextValue.empty() && (contextValue.front() == '{' || contextValue.front() == '}')) {
    contextValue.remove_prefix(1);
  }
  while (!contextValue.empty() && (contextValue.back() == '{' || contextValue.back() == '}')) {
    contextValue.remove_suffix(1);
  }
  return contextValue;
}

std::optional<std::string> settingValue(std::string_view contextValue, std::string_view key,
                                        const configuration::Reader& configuration) {
  const configuration::settings::Lookup lookup = configuration::settings::ByPersistenceKey(key);
  if (!lookup.found) {
    logger::Logf(localize::CommandParameterNoSettingFoundForContextValue, contextValue);
    return std::nullopt;
  }
  const configuration::SettingValue stored = configuration.Setting(lookup.setting);
  if (stored.isDefault) return std::nullopt;
  logger::Logf(localize::CommandParameterNonDefaultSettingValueUsed, stored.value, contextValue);
  return stored.value;
}

std::optional<std::string> nonEmpty(std::string value) {
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ResolveContextValue(std::string_view contextValue,
                                               const Context& context,
                                               const configuration::Reader& configuration) {
  const std::string_view name = variableName(contextValue);
  const size_t point = name.find('.');
  if (point != std::string_view::npos) {
    if (name.substr(0, point) != kSettingPrefix) return std::nullopt;
    return settingValue(contextValue, name.substr(point + 1), configuration);
  }
  if (name == kGlobalAccount) return nonEmpty(context.Subdomain());
  if (name == kDirectory) return nonEmpty(context.Directory());
  if (name == kSubaccount) return nonEmpty(context.Subaccount());
  if (name == kAuthorizingDirectory) return nonEmpty(context.AuthorizingDirectory());
  return std::nullopt;
}

ParameterValue newParameterValueFromContextOrUnset(ValueState state, std::string_view contextValue,
                                                   const Context& context,
                                                   const configuration::Reader& configuration) {
  std::optional<std::string> value = ResolveContextValue(contextValue, context, configuration);
  if (!value) return ParameterValue{};
  return ParameterValue{state, false, std::move(*value), ""};
}

ParameterValue newParameterValueFixedByCallFromContextOrUnset(
    std::string_view contextValue, const configuration::Reader& configuration) {
  const StoredTargetContext target(configuration);
  ParameterValue value =
      newParameterValueFromContextOrUnset(ValueState::Fixed, contextValue, target, configuration);
  if (value.state == ValueState::Fixed) value.fixedByCall = true;
  return value;
}

bool HasContextVariableSettableByTarget(const Parameter& parameter) {
  const std::string_view name = variableName(parameter.ContextValue);
  return name == kGlobalAccount || name == kDirectory || name == kSubaccount ||
         name == kAuthorizingDirectory;
}

}  // namespace zorv::command
