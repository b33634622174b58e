#include "storage/configuration/settings/settings.h"

#include <algorithm>
#include <array>
#include <map>

#include "support/localize/localize.h"
#include "support/options/options.h"

namespace zorv::configuration::settings {
namespace {

constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";

constexpr std::array<std::string_view, 2> kFormatValues = options::kFormats;
constexpr std::array<std::string_view, 3> kLoginSSOValues{"none", "browser", "manual"};
constexpr std::array<std::string_view, 2> kThemeValues{"default", "none"};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string joinComma(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) {
    if (!out.empty()) out += ", ";
    out += v;
  }
  return out;
}

const std::map<std::string, const Setting*, std::less<>>& parameterNameToSettingMap() {
  static const auto map = [] {
    std::map<std::string, const Setting*, std::less<>> m;
    for (const Setting* s : Settings()) m.emplace(s->ParameterName(), s);
    return m;
  }();
  return map;
}

}  // namespace

constinit const EnumSetting Format{0, "--format", "format", "text", kFormatValues};
constinit const BooleanSetting Verbose{1, "--verbose", "verbose", "false"};
constinit const EnumSetting LoginSSO{2, "--login.sso", "loginsso", "none", kLoginSSOValues};
constinit const BooleanSetting LoginSecureStore{3, "--login.securestore", "loginsecurestore",
                                                "true"};
constinit const BooleanSetting LoginShowGlobalAccounts{4, "--login.showglobalaccounts",
                                                       "loginshowglobalaccounts", "false"};
constinit const BooleanSetting TargetHierarchy{5, "--target.hierarchy", "targethierarchy", "false"};
constinit const EnumSetting Theme{6, "--theme", "theme", "default", kThemeValues};
constinit const BooleanSetting ExperimentalCommands{7, "--commands.experimental",
                                                    "experimentalCommands", "false"};
constinit const BooleanSetting Unknown{-1, "", "", ""};

std::string Setting::PersistenceKey() const {
  std::string_view key = parameterKey_;
  if (key.starts_with("--")) key.remove_prefix(2);
  return std::string(key);
}

std::vector<std::string> Setting::ValidValues() const {
  if (isBoolean()) {
    if (defaultValue_ == kTrue) return {std::string(kTrue), std::string(kFalse)};
    return {std::string(kFalse), std::string(kTrue)};
  }
  return {enumValues_.begin(), enumValues_.end()};
}

std::string Setting::GetValidValueInfo() const {
  std::vector<std::string> shown = ValidValues();
  for (auto& v : shown) {
    if (v == defaultValue_) v = localize::Sprintf(localize::SettingsDefaultMarker, v);
  }
  return localize::Sprintf(localize::SettingsValidValues, joinComma(shown));
}

usererr::Result<std::string> Setting::ValidateValue(std::string_view value, bool normalize) const {
  if (isBoolean()) {
    std::string candidate(value);
    if (normalize) {
      if (auto b = NormalizeBooleanValue(value); b.ok()) {
        candidate = std::string(*b ? kTrue : kFalse);
      }
    }
    if (candidate == kTrue || candidate == kFalse) return candidate;
  } else {
    for (std::string_view allowed : enumValues_) {
      if (allowed == value || (normalize && equalsIgnoringCase(allowed, value))) {
        return std::string(allowed);
      }
    }
  }
  return usererr::NewError(localize::SettingsInvalidValue, value, parameterKey_,
                           joinComma(ValidValues()));
}

void Init() { parameterNameToSettingMap(); }

const std::vector<const Setting*>& Settings() {
  static const std::vector<const Setting*> all{
      &Format,
      &Verbose,
      &LoginSSO,
      &LoginSecureStore,
      &LoginShowGlobalAccounts,
      &TargetHierarchy,
      &Theme,
      &ExperimentalCommands,
  };
  return all;
}

Lookup ByPersistenceKey(std::string_view key) {
  for (const Setting* s : Settings()) {
    if (s->PersistenceKey() == key) return {*s, true};
  }
  return {Unknown, false};
}

usererr::Result<const Setting*> ByParameterName(std::string_view name) {
  const auto& map = parameterNameToSettingMap();
  if (auto it = map.find(name); it != map.end()) return it->second;
  return usererr::NewError(localize::SettingsNotFoundForParam, name);
}

usererr::Result<bool> NormalizeBooleanValue(std::string_view value) {
  static constexpr std::array<std::string_view, 11> kYes{"1",    "t",    "T",   "y",   "Y",  "true",
                                                         "True", "TRUE", "yes", "Yes", "YES"};
  static constexpr std::array<std::string_view, 11> kNo{"0",     "f",     "F",  "n",  "N", "false",
                                                        "False", "FALSE", "no", "No", "NO"};
  if (std::ranges::find(kYes, value) != kYes.end()) return true;
  if (std::ranges::find(kNo, value) != kNo.end()) return false;
  return usererr::Error::Technical(
      localize::Sprintf(localize::InputErrorInvalidValueNonBoolean, value));
}

}  // namespace zorv::configuration::settings
