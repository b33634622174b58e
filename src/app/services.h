#pragma once

#include "command/definition.h"
#include "command/execution/execution.h"
#include "protocol/commands.h"
#include "run/context.h"
#include "storage/configuration/configuration.h"

namespace zorv::app {

// The server connection data of this run from the configuration, asking for
// answers in `format`.
protocol::ServerContext ServerContextFor(const run::Context& ctx, const std::string& format);

// What parameter preparation needs: the configuration and the server's help
// for the call context.
command::ExecutionServices ExecutionServicesFor(const run::Context& ctx);

// Whether a response-mapping condition holds for the call's values.
command::ConditionHolds ConditionHoldsFor(const command::ParameterValueAccessor& values,
                                          const command::Definition& definition);

}  // namespace zorv::app
