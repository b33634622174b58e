#pragma once

#include <string>
#include <string_view>

#include "command/execution/parameter_value.h"
#include "command/metadata.h"
#include "support/usererr/usererr.h"

namespace zorv::command {

// The most bytes a value may have when it does not come from a file.
inline constexpr size_t kMaxParameterValueBytes = 8192;

// The most bytes a value read from a file may have. Far above any real
// upload; it keeps an endless source (a device, a growing pipe) from being
// read until memory runs out.
inline constexpr size_t kMaxFileParameterValueBytes = size_t{64} << 20;

// Turns one word (typed or answered at a prompt) into the parameter's value:
// the empty check, the argument mode (file content byte for byte), the type
// check with its normalising, and the length limit. `identifier` names the
// parameter in messages. The value is fixed and given by the call.
usererr::Result<ParameterValue> ConvertWordToValue(const std::string& word,
                                                   const Parameter& parameter,
                                                   std::string_view identifier);

// Whether one of the parameter's keys is confidential: its values are
// never echoed, neither in messages nor while typed at a prompt.
bool IsConfidentialParameter(const Parameter& parameter);

}  // namespace zorv::command
