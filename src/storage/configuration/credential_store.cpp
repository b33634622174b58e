#include "storage/configuration/credential_store.h"

namespace zorv::configuration {
namespace {

std::unique_ptr<CredentialStore>& currentStore() {
  static std::unique_ptr<CredentialStore> store;
  return store;
}

}  // namespace

CredentialStore& GetCredentialStore() {
  // Created on first use, so runs that never need a session never talk to
  // D-Bus.
  if (!currentStore()) currentStore() = NewSecretServiceStore();
  return *currentStore();
}

void SetCredentialStore(std::unique_ptr<CredentialStore> store) {
  currentStore() = std::move(store);
}

}  // namespace zorv::configuration
