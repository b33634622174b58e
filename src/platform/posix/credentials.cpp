#include "platform/credentials.h"

namespace zorv::platform {

// Nothing is called: the Secret Service is reached by the configuration
// package.
struct CredentialCalls {};

const CredentialCalls& SystemCredentialCalls() {
  static const CredentialCalls calls;
  return calls;
}

// A macOS build puts the Keychain here (the Security framework's generic
// passwords).
bool HasSystemCredentialStore() { return false; }

CredentialResult WriteCredential(const std::string&, const std::string&, const std::string&,
                                 const CredentialCalls&) {
  return CredentialResult::Failed;
}

CredentialResult ReadCredential(const std::string&, std::string&, const CredentialCalls&) {
  return CredentialResult::Failed;
}

CredentialResult DeleteCredential(const std::string&, const CredentialCalls&) {
  return CredentialResult::Failed;
}

}  // namespace zorv::platform
