#pragma once

// Test support: run contexts over the loaded configuration (or a given one)
// with one commands cache, the real one of the test's home unless a backend
// is given, and requests sent over the given transport (none by default: a
// request then fails) with a fake clock, and the console bound when the
// context is made (a test's console fixture, or the process's own).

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
  explicit ContextForTest(protocol::Transport& transport)
      : connection_{transport, clock_}, metadata_(command::cache::DefaultBackend(connection_)) {}
  explicit ContextForTest(command::cache::Backend backend)
      : connection_{noServer_, clock_}, metadata_(std::move(backend)) {}

  // A context over the configuration loaded now.
  Context operator()() {
    return {configuration::GetReadWriter(), metadata_, connection_, console::Current()};
  }
  // A context over `configuration`.
  Context over(configuration::ReadWriter& configuration) {
    return {configuration, metadata_, connection_, console::Current()};
  }
  protocol::FakeClock& Clock() { return clock_; }

 private:
  protocol::ScriptedTransport noServer_;
  protocol::FakeClock clock_;
  protocol::Connection connection_;
  command::cache::MetadataCache metadata_;
};

}  // namespace zorv::run::testing
