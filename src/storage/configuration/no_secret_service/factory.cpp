#include "storage/configuration/credential_store.h"

// Built instead of the Secret Service client (libsecret over D-Bus) where
// the system has no Secret Service: its factory gives the system's own
// store, reached through the platform layer.
namespace zorv::configuration {

std::unique_ptr<CredentialStore> NewSecretServiceStore() { return NewPlatformCredentialStore(); }

}  // namespace zorv::configuration
