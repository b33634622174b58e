#include "storage/configuration/credential_store.h"

#include "platform/credentials.h"

namespace zorv::configuration {
namespace {

std::unique_ptr<CredentialStore>& currentStore() {
  static std::unique_ptr<CredentialStore> store;
  return store;
}

}  // namespace

CredentialStore& GetCredentialStore() {
  // Created on first use, so runs that never need a session never talk to
  // the store (D-Bus on Linux).
  if (!currentStore()) {
    currentStore() = platform::HasSystemCredentialStore() ? NewPlatformCredentialStore()
                                                          : NewSecretServiceStore();
  }
  return *currentStore();
}

void SetCredentialStore(std::unique_ptr<CredentialStore> store) {
  currentStore() = std::move(store);
}

}  // namespace zorv::configuration
