#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "storage/configuration/credential_store.h"

namespace zorv::configuration {

// A credential store in memory, for tests: it can be made to fail every
// operation, or to refuse secrets above a size, and it counts the calls it
// receives.
class MemoryCredentialStore : public CredentialStore {
 public:
  bool failAll = false;
  std::optional<size_t> maxSecretSize;
  int calls = 0;
  std::map<std::pair<std::string, std::string>, std::string> secrets;  // (service, key) -> secret

  CredentialStatus Store(std::string_view service, std::string_view key,
                         std::string_view secret) override;
  FetchedSecret Fetch(std::string_view service, std::string_view key) override;
  CredentialStatus Delete(std::string_view service, std::string_view key) override;
};

}  // namespace zorv::configuration
