#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/usererr/usererr.h"

// The user settings: their order, command-line keys, configuration-file keys,
// types, defaults and valid values, and how a value is checked and normalised.
// The package holds no values; those live in the configuration file.
namespace zorv::configuration::settings {

// One setting. A setting is either boolean (valid values "true" and "false")
// or an enumeration (a fixed list of valid values).
class Setting {
 public:
  std::string DefaultValue() const { return std::string(defaultValue_); }
  // "Valid values: a (default), b." with the values in listed order.
  std::string GetValidValueInfo() const;
  bool Hidden() const { return false; }
  // Position 0 to 7; lists of settings are in this order. Unknown has -1.
  int Index() const { return index_; }
  // The command-line key, such as "--format".
  std::string ParameterKey() const { return std::string(parameterKey_); }
  // The key in the configuration file: the parameter key without its
  // leading "--".
  std::string PersistenceKey() const;
  // The name of the matching parameter of the set and reset config commands.
  std::string ParameterName() const { return std::string(parameterName_); }
  // "boolean" or "enum".
  std::string Type() const { return isBoolean() ? "boolean" : "enum"; }
  // The valid values in listed order: an enumeration's defined order; for a
  // boolean the default first (true, false for a default of "true", else
  // false, true).
  std::vector<std::string> ValidValues() const;
  // The accepted value, or a user error (exit code 1) naming the valid
  // values. With normalize, booleans accept every spelling of
  // NormalizeBooleanValue and enumerations ignore letter case; the returned
  // value is then in its canonical spelling.
  usererr::Result<std::string> ValidateValue(std::string_view value, bool normalize) const;

 protected:
  constexpr Setting(int index, std::string_view parameterKey, std::string_view parameterName,
                    std::string_view defaultValue, std::span<const std::string_view> enumValues)
      : index_(index),
        parameterKey_(parameterKey),
        parameterName_(parameterName),
        defaultValue_(defaultValue),
        enumValues_(enumValues) {}

  bool isBoolean() const { return enumValues_.empty(); }

  int index_;
  std::string_view parameterKey_;
  std::string_view parameterName_;
  std::string_view defaultValue_;
  std::span<const std::string_view> enumValues_;  // empty for a boolean setting
};

class BooleanSetting : public Setting {
 public:
  constexpr BooleanSetting(int index, std::string_view parameterKey, std::string_view parameterName,
                           std::string_view defaultValue)
      : Setting(index, parameterKey, parameterName, defaultValue, {}) {}
};

class EnumSetting : public Setting {
 public:
  constexpr EnumSetting(int index, std::string_view parameterKey, std::string_view parameterName,
                        std::string_view defaultValue, std::span<const std::string_view> values)
      : Setting(index, parameterKey, parameterName, defaultValue, values) {}

  // The valid values in their defined order.
  std::vector<std::string> AllowedEnumValues() const { return ValidValues(); }
};

extern const EnumSetting Format;
extern const BooleanSetting Verbose;
extern const EnumSetting LoginSSO;
extern const BooleanSetting LoginSecureStore;
extern const BooleanSetting LoginShowGlobalAccounts;
extern const BooleanSetting TargetHierarchy;
extern const EnumSetting Theme;
extern const BooleanSetting ExperimentalCommands;
// Stands for a missing setting: index -1, empty keys and default; in no list.
extern const BooleanSetting Unknown;

// Prepares the lookup by parameter name. The settings themselves are
// constants; calling Init is optional and idempotent.
void Init();

// All settings in index order.
const std::vector<const Setting*>& Settings();

struct Lookup {
  const Setting& setting;  // Unknown when not found
  bool found;
};

// The first setting in index order whose persistence key equals key exactly
// (case-sensitive); Unknown and false otherwise.
Lookup ByPersistenceKey(std::string_view key);

// The setting whose parameter name is name; otherwise the user error
// "No setting is associated with parameter name ..." (exit code 1).
usererr::Result<const Setting*> ByParameterName(std::string_view name);

// "1", "t", "T", "y", "Y", "true", "True", "TRUE", "yes", "Yes", "YES" are
// true; "0", "f", "F", "n", "N", "false", "False", "FALSE", "no", "No", "NO"
// are false; anything else is a plain (technical) error
// "Value '...' is not of type boolean".
usererr::Result<bool> NormalizeBooleanValue(std::string_view value);

}  // namespace zorv::configuration::settings
