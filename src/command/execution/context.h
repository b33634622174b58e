#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command/execution/parameter_value.h"
#include "command/metadata.h"
#include "storage/configuration/configuration.h"

// Where parameter values come from when the user does not type them: the
// target a command runs in, and the configuration settings.
namespace zorv::command {

// The target of a call; every answer is empty when unknown.
class Context {
 public:
  virtual ~Context() = default;
  // The subdomain of the global account.
  virtual std::string Subdomain() const = 0;
  virtual std::string Directory() const = 0;
  virtual std::string Subaccount() const = 0;
  // The closest directory above that manages its own authorizations.
  virtual std::string AuthorizingDirectory() const = 0;
};

// The stored configuration's target as a context.
class StoredTargetContext : public Context {
 public:
  explicit StoredTargetContext(const configuration::Reader& configuration)
      : configuration_(configuration) {}
  std::string Subdomain() const override { return configuration_.Subdomain(); }
  std::string Directory() const override { return configuration_.Directory(); }
  std::string Subaccount() const override { return configuration_.Subaccount(); }
  std::string AuthorizingDirectory() const override {
    return configuration_.AuthorizingDirectory();
  }

 private:
  const configuration::Reader& configuration_;
};

// The value that a parameter's context value names: a target answer of the
// context, or a setting's stored value unless that is the default. Nothing
// for an empty answer, an unknown name or an unknown setting.
std::optional<std::string> ResolveContextValue(std::string_view contextValue,
                                               const Context& context,
                                               const configuration::Reader& configuration);

// A value with the given state (not given by the call) when the context
// value resolves; unset otherwise.
ParameterValue newParameterValueFromContextOrUnset(ValueState state, std::string_view contextValue,
                                                   const Context& context,
                                                   const configuration::Reader& configuration);

// Resolved against the stored configuration; a found value is fixed and
// counts as given by the call (a key typed without value).
ParameterValue newParameterValueFixedByCallFromContextOrUnset(
    std::string_view contextValue, const configuration::Reader& configuration);

// Whether the context value is one of the four target forms.
bool HasContextVariableSettableByTarget(const Parameter& parameter);

}  // namespace zorv::command
