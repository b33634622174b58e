#pragma once

// Test support: run contexts over the loaded configuration (or a given one)
// with one commands cache, the real one of the test's home unless a backend
// is given.

#include <utility>

#include "command/cache/cache.h"
#include "run/context.h"
#include "storage/configuration/configuration.h"

namespace zorv::run::testing {

class ContextForTest {
 public:
  ContextForTest() : metadata_(command::cache::DefaultBackend()) {}
  explicit ContextForTest(command::cache::Backend backend) : metadata_(std::move(backend)) {}

  // A context over the configuration loaded now.
  Context operator()() { return {configuration::GetReadWriter(), metadata_}; }
  // A context over `configuration`.
  Context over(configuration::ReadWriter& configuration) { return {configuration, metadata_}; }

 private:
  command::cache::MetadataCache metadata_;
};

}  // namespace zorv::run::testing
