#pragma once

// Test support: a catalogue with a starting command and its status command,
// and a fake clock, sleep and server for the polling.

#include <deque>
#include <string>
#include <vector>

#include "command/execution/fixture_for_test.h"
#include "command/metadata.h"
#include "interactive/wait/wait.h"

namespace zorv::wait::testing {

// The status command "get jobs/job" with the mandatory parameter --id and a
// raw rendering for the statuses 200 and 409.
inline command::Definition StatusDefinition() {
  command::Definition d;
  d.Parameters["id"] = command::testing::Param({"--id"});
  command::ResponseMappingCase mappingCase;
  command::Rendering raw;
  raw.Format = "raw";
  mappingCase.Response.push_back({{200}, "success", command::CategoryKind::Success, {raw}});
  mappingCase.Response.push_back({{409}, "failed", command::CategoryKind::Failed, {raw}});
  d.ResponseMappings.push_back(mappingCase);
  return d;
}

inline command::Metadata Catalogue() {
  command::Metadata m;
  m.Groups["jobs"].ObjectTypes["job"].Commands["get"] = StatusDefinition();
  return m;
}

// Time stands still except while sleeping; every poll takes the next
// prepared answer (202 without a body when none is left).
class FakeServer {
 public:
  std::deque<protocol::CommandExecutionResponse> answers;
  std::vector<Duration> pauses;
  std::vector<protocol::CommandExecutionRequest> requests;

  Services services(command::ExecutionServices execution) {
    Services s;
    s.now = [this] { return now_; };
    s.sleep = [this](Duration d) {
      pauses.push_back(d);
      now_ += d;
    };
    s.post = [this](const protocol::CommandExecutionRequest& request) {
      requests.push_back(request);
      protocol::CommandExecutionResponse r;
      r.Status = 202;
      if (answers.empty()) return r;
      r = answers.front();
      answers.pop_front();
      return r;
    };
    s.execution = std::move(execution);
    return s;
  }

 private:
  Clock::time_point now_{};
};

}  // namespace zorv::wait::testing
