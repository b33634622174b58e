#pragma once

// Test support: run contexts over a given configuration with one commands cache, the real one of
// the test's home unless a backend is given, and requests sent over the given transport (none by
// default: a request then fails) with a fake clock, and the console bound when the context is made
// (a test's console fixture, or the process's own).

#include <optional>
#include <utility>

#include "command/cache/cache.h"
#include "protocol/scripted_transport.h"
#include "run/context.h"
#include "storage/configuration/configuration.h"
#include "terminal/console/console.h"

namespace zorv::run::testing {

class ContextForTest {
 public:
  ContextForTest() : ContextForTest(noServer_) {}
  explicit ContextForTest(protocol::Transport& transport) : connection_{transport, clock_} {}
  explicit ContextForTest(command::cache::Backend backend) : connection_{noServer_, clock_} {
    metadata_.emplace(std::move(backend));
  }

  // A context over `configuration`; without a backend given, the commands
  // cache is the real one of the first configuration's file locations.
  Context over(configuration::ReadWriter& configuration) {
    if (!metadata_) {
      metadata_.emplace(command::cache::DefaultBackend(connection_, configuration.Files()));
    }
    return {configuration, *metadata_, connection_, console::Current()};
  }
  protocol::FakeClock& Clock() { return clock_; }

 private:
  protocol::ScriptedTransport noServer_;
  protocol::FakeClock clock_;
  protocol::Connection connection_;
  std::optional<command::cache::MetadataCache> metadata_;
};

}  // namespace zorv::run::testing
