#include "app/services.h"

#include "command/execution/conditions.h"
#include "support/options/options.h"

namespace zorv::app {

protocol::ServerContext ServerContextFor(const run::Context& ctx, const std::string& format) {
  const configuration::Reader& config = ctx.configuration;
  return {config.ServerURL(), config.SessionID(), config.Subdomain(), format, ctx.connection};
}

command::ExecutionServices ExecutionServicesFor(const run::Context& ctx) {
  command::ExecutionServices services;
  services.configuration = &ctx.configuration;
  services.globalAccountForNodes = [&ctx](const std::vector<configuration::NodeIdentifier>& nodes) {
    std::vector<protocol::NodeIdentifier> ids;
    ids.reserve(nodes.size());
    for (const auto& n : nodes) ids.push_back({n.Type, n.ID});
    const protocol::CommandExecutionResponse r = protocol::PostGetGlobalAccountForNodes(
        ServerContextFor(ctx, options::RunOptions.Format), ids);
    return command::GlobalAccountForNodesAnswer{r.Status, r.Body, r.Error};
  };
  return services;
}

command::ConditionHolds ConditionHoldsFor(const command::ParameterValueAccessor& values,
                                          const command::Definition& definition) {
  return [&values, &definition](const command::Condition& condition) {
    return command::appliesTo(condition, values, definition.Parameters);
  };
}

}  // namespace zorv::app
