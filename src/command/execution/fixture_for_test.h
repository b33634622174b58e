#pragma once

// Test support: parameters and definitions built in code, a configuration
// with a target, and the trace collected.

#include <memory>
#include <string>
#include <vector>

#include "command/metadata.h"
#include "storage/configuration/mutable_configuration.h"

namespace zorv::command::testing {

inline Parameter Param(std::vector<std::string> keys, int index = 0) {
  Parameter p;
  p.Keys = std::move(keys);
  p.Index = index;
  return p;
}

// The target: global account "ga-sub" > directory "dir-auth" (manages
// authorizations) > directory "dir-1" > subaccount "sa-1".
inline std::unique_ptr<configuration::mutableConfiguration> TargetConfiguration() {
  auto c = std::make_unique<configuration::mutableConfiguration>();
  c->file.TARGETHIERARCHY = std::vector<configuration::TargetHierarchyItem>{
      {"globalaccount", "ga-sub", "ga-guid", "Global", std::nullopt},
      {"directory", "", "dir-auth", "Auth dir", std::vector<std::string>{"AUTHORIZATIONS"}},
      {"directory", "", "dir-1", "Dir 1", std::vector<std::string>{}},
      {"subaccount", "sa-sub", "sa-1", "Sub 1", std::nullopt},
  };
  c->file.SETTINGS = std::map<std::string, std::string>{
      {"login.sso", "default"}, {"format", "default"}, {"target.hierarchy", "default"}};
  return c;
}

}  // namespace zorv::command::testing
