#pragma once

#include "run/context.h"
#include "support/result/result.h"

namespace zorv::command {
class ParameterValueAccessor;
}

namespace zorv::login {

// Runs the login client command with its prepared parameter values.
result::RunResult RunLoginCommand(const run::Context& ctx,
                                  const command::ParameterValueAccessor& values);

}  // namespace zorv::login
