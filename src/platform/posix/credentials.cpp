#include "platform/credentials.h"

namespace zorv::platform {

// A macOS build puts the Keychain here (the Security framework's generic
// passwords).
bool HasSystemCredentialStore() { return false; }

CredentialResult WriteCredential(const std::string&, const std::string&, const std::string&) {
  return CredentialResult::Failed;
}

CredentialResult ReadCredential(const std::string&, std::string&) {
  return CredentialResult::Failed;
}

CredentialResult DeleteCredential(const std::string&) { return CredentialResult::Failed; }

}  // namespace zorv::platform
