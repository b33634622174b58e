#include "app/services.h"

#include "command/execution/conditions.h"
#include "support/options/options.h"

namespace zorv::app {

protocol::ServerContext serverContext(const configuration::Reader& config,
                                      const std::string& format) {
  return {config.ServerURL(), config.SessionID(), config.Subdomain(), format};
}

command::ExecutionServices executionServices(const configuration::Reader& config) {
  command::ExecutionServices services;
  services.configuration = &config;
  services.globalAccountForNodes =
      [&config](const std::vector<configuration::NodeIdentifier>& nodes) {
        std::vector<protocol::NodeIdentifier> ids;
        ids.reserve(nodes.size());
        for (const auto& n : nodes) ids.push_back({n.Type, n.ID});
        const protocol::CommandExecutionResponse r = protocol::PostGetGlobalAccountForNodes(
            serverContext(config, options::RunOptions.Format), ids);
        return command::GlobalAccountForNodesAnswer{r.Status, r.Body, r.Error};
      };
  return services;
}

command::ConditionHolds conditionHolds(const command::ParameterValueAccessor& values,
                                       const command::Definition& definition) {
  return [&values, &definition](const command::Condition& condition) {
    return command::appliesTo(condition, values, definition.Parameters);
  };
}

}  // namespace zorv::app
