#pragma once

// Test support: parameters and definitions built in code, a configuration
// with a target, and the trace collected.

#include <memory>
#include <string>
#include <vector>

#include "command/metadata.h"
#include "storage/configuration/mutable_configuration.h"
#include "support/logger/logger.h"

namespace zorv::command::testing {

inline Parameter param(std::vector<std::string> keys, int index = 0) {
  Parameter p;
  p.Keys = std::move(keys);
  p.Index = index;
  return p;
}

// The target: global account "ga-sub" > directory "dir-auth" (manages
// authorizations) > directory "dir-1" > subaccount "sa-1".
inline std::unique_ptr<configuration::mutableConfiguration> targetConfiguration() {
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

// Collects the trace lines (without their headers) while it lives.
class TraceCapture {
 public:
  TraceCapture() {
    logger::ConfigureLogging(true);
    logger::SetSinkForTest([this](std::string_view line) { lines_.emplace_back(line); });
  }
  ~TraceCapture() {
    logger::SetSinkForTest(nullptr);
    logger::ConfigureLogging(false);
  }
  // Whether some trace line contains the text.
  bool Contains(std::string_view text) const {
    for (const std::string& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The messages of the trace lines, without header and line break.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const std::string& line : lines_) {
      const size_t start = line.find(": ", 27);  // after date, time and source position
      std::string message = start == std::string::npos ? line : line.substr(start + 2);
      if (!message.empty() && message.back() == '\n') message.pop_back();
      messages.push_back(std::move(message));
    }
    return messages;
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace zorv::command::testing
