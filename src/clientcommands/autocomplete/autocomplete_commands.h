#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/context.h"
#include "support/result/result.h"
#include "support/usererr/usererr.h"

namespace zorv::command {
class ParameterValueAccessor;
}

// enable autocomplete SHELL installs the completion block of the shell into
// a start-up file the user chooses and records it in the configuration;
// disable autocomplete SHELL removes it again.
namespace zorv::clientcommands {

// Both accept only the object type "autocomplete" ("Not implemented"
// otherwise). An error of the work becomes an error result with its plain
// message.
result::RunResult runEnable(const run::Context& ctx,
                            const command::ParameterValueAccessor& parameterValues,
                            std::string_view objectType);
result::RunResult runDisable(const run::Context& ctx,
                             const command::ParameterValueAccessor& parameterValues,
                             std::string_view objectType);

usererr::Result<std::string> runEnableAutoComplete(
    const run::Context& ctx, const command::ParameterValueAccessor& parameterValues);
usererr::Result<std::string> runDisableAutoComplete(
    const run::Context& ctx, const command::ParameterValueAccessor& parameterValues);

// One offered start-up file.
struct rcFileOption {
  std::string path;
  bool exists = false;
};

// The number chosen by an answer: a decimal integer from 1 to options + 1
// (the last is the custom path), or a text equal to a listed path or to
// "Custom"; nullopt for every other answer.
std::optional<int> validateRcFileSelection(const std::string& answer,
                                           const std::vector<rcFileOption>& options);

}  // namespace zorv::clientcommands
