#include "clientcommands/config/config_commands.h"

#include <string>
#include <vector>

#include "command/clientregistry/registry.h"
#include "command/execution/accessor.h"
#include "storage/configuration/configuration.h"
#include "storage/configuration/settings/settings.h"
#include "support/json/json.h"
#include "support/localize/localize.h"
#include "support/options/options.h"
#include "support/usererr/usererr.h"
#include "terminal/printer/printer.h"

namespace zorv::clientcommands {
namespace {

namespace settings = configuration::settings;

// The tip that follows every change, printed on the error stream.
result::RunResult tipResult() {
  return result::Ok("").WithErrorText(localize::Sprintf(localize::SettingsSetResetTip)).Build();
}

result::RunResult errorResult(const usererr::Error& error) { return result::Error(error).Build(); }

// Applies change to the setting of every parameter name; saves when anything
// changed. The first error ends the command before anything is saved.
template <typename Change>
result::RunResult changeSettings(configuration::ReadWriter& cfg,
                                 const std::vector<std::string>& parameterNames, Change change) {
  bool changed = false;
  for (const std::string& name : parameterNames) {
    auto setting = settings::ByParameterName(name);
    if (!setting) return errorResult(setting.error());
    auto result = change(cfg, **setting, name);
    if (!result) return errorResult(result.error());
    changed = changed || *result;
  }
  if (changed) {
    if (auto error = cfg.Save()) return errorResult(*error);
  }
  return tipResult();
}

}  // namespace

std::map<std::string, std::string> getParameterKeyToHelpDescription() {
  std::map<std::string, std::string> descriptions;
  const ClientMetadata registry = GetClientCommands();
  const command::Definition* set = registry.findClientCommand("set", "config");
  if (set == nullptr) return descriptions;
  for (const auto& [name, parameter] : set->Parameters) {
    if (parameter.Keys.empty() || parameter.Help.Description.empty()) continue;
    descriptions[parameter.Keys.front()] = parameter.Help.Description.front();
  }
  return descriptions;
}

namespace {

// The settings as JSON (see docs/json-output.md): one object per setting in
// the order of the text table.
std::string settingsJSON(const configuration::Reader& cfg,
                         const std::map<std::string, std::string>& descriptions) {
  json::Writer out(json::WriteOptions{2, false});
  out.BeginArray();
  for (const settings::Setting* setting : settings::Settings()) {
    if (setting->Hidden()) continue;
    const std::string key = setting->ParameterKey();
    const configuration::SettingValue current = cfg.Setting(*setting);
    const auto description = descriptions.find(key);
    out.BeginObject();
    out.Key("key").String(key);
    out.Key("value").String(current.value);
    out.Key("default").Bool(current.isDefault);
    out.Key("defaultValue").String(setting->DefaultValue());
    out.Key("validValues").BeginArray();
    for (const std::string& valid : setting->ValidValues()) out.String(valid);
    out.EndArray();
    out.Key("description").String(description == descriptions.end() ? "" : description->second);
    out.EndObject();
  }
  out.EndArray();
  return out.str();
}

}  // namespace

result::RunResult runList(const run::Context& ctx) {
  using namespace localize;  // NOLINT: the catalogue entries
  const configuration::Reader& cfg = ctx.configuration;
  const auto descriptions = getParameterKeyToHelpDescription();
  if (options::RunOptions.Format == "json")
    return result::Ok(settingsJSON(cfg, descriptions)).Build();
  std::vector<std::vector<std::string>> rows;
  for (const settings::Setting* setting : settings::Settings()) {
    if (setting->Hidden()) continue;
    const std::string key = setting->ParameterKey();
    const configuration::SettingValue current = cfg.Setting(*setting);
    const std::string value =
        current.isDefault ? Sprintf(SettingsDefaultMarker, current.value) : current.value;
    auto description = descriptions.find(key);
    rows.push_back({key, value,
                    (description == descriptions.end() ? "" : description->second) + " " +
                        setting->GetValidValueInfo()});
  }
  const printer::Print table = printer::Table(
      {Sprintf(SettingsListTableHeaderColumnParameter), Sprintf(SettingsListTableHeaderColumnValue),
       Sprintf(SettingsListTableHeaderColumnDescription)},
      rows);
  return result::Ok(table.String()).Build();
}

result::RunResult runSet(const run::Context& ctx,
                         const command::ParameterValueAccessor& parameterValues) {
  const std::map<std::string, std::string> values = parameterValues.ToMap();
  std::vector<std::string> names;
  for (const auto& [name, value] : values) names.push_back(name);
  return changeSettings(
      ctx.configuration, names,
      [&](configuration::ReadWriter& cfg, const settings::Setting& setting,
          const std::string& name) { return cfg.ChangeSetting(setting, values.at(name)); });
}

result::RunResult runReset(const run::Context& ctx,
                           const command::ParameterValueAccessor& parameterValues) {
  static const std::string kAll = "all";
  const ClientMetadata registry = GetClientCommands();
  const command::Definition* reset = registry.findClientCommand("reset", "config");
  if (reset == nullptr) usererr::InternalError("the reset config definition is missing");
  // A flag given as false ("--format false", "--all false") asks for nothing.
  const bool all = parameterValues.AsBool(kAll);
  std::vector<std::string> names;
  for (const auto& [name, parameter] : reset->Parameters) {
    if (name == kAll) continue;
    if (all || parameterValues.AsBool(name)) names.push_back(name);
  }
  return changeSettings(ctx.configuration, names,
                        [](configuration::ReadWriter& cfg, const settings::Setting& setting,
                           const std::string&) { return cfg.ResetSetting(setting); });
}

}  // namespace zorv::clientcommands
