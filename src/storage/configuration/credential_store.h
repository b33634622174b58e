#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/credentials.h"

// The operating system's credential store, holding one secret per service
// name and key.
namespace zorv::configuration {

enum class CredentialStatus {
  Ok,
  NotFound,  // no secret is stored under the service name and key
  Failed,    // the store is unavailable or refused the operation
};

struct FetchedSecret {
  CredentialStatus status = CredentialStatus::Failed;
  std::string secret;  // set with Ok
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Ok or Failed.
  virtual CredentialStatus Store(std::string_view service, std::string_view key,
                                 std::string_view secret) = 0;
  virtual FetchedSecret Fetch(std::string_view service, std::string_view key) = 0;
  virtual CredentialStatus Delete(std::string_view service, std::string_view key) = 0;
};

// The Secret Service of the desktop session, reached over D-Bus.
std::unique_ptr<CredentialStore> NewSecretServiceStore();

// The credential store the platform layer reaches (the Credential Manager
// on Windows) through the given system calls; every operation fails where it
// has none.
std::unique_ptr<CredentialStore> NewPlatformCredentialStore(
    const platform::CredentialCalls& calls = platform::SystemCredentialCalls());

// The store used for sessions unless replaced: the system's own where the
// platform layer has one, else the Secret Service.
CredentialStore& GetCredentialStore();
void SetCredentialStore(std::unique_ptr<CredentialStore> store);

}  // namespace zorv::configuration
