#pragma once

#include <string>

// The credential store of the operating system where the platform layer
// reaches it directly: on Windows the Credential Manager (generic
// credentials of this user, kept for the local machine). On Linux the
// Secret Service is reached by the configuration package over D-Bus
// instead, and here nothing is available.
namespace zorv::platform {

enum class CredentialResult { Ok, NotFound, Failed };

bool HasSystemCredentialStore();

// The system's calls behind the functions below (on Windows those of the
// Credential Manager, see windows/credential_calls.h). A test passes calls
// that refuse as the system's can, which the store it runs on may never do.
struct CredentialCalls;
const CredentialCalls& SystemCredentialCalls();

// target is the credential's name, user the user name stored with it.
CredentialResult WriteCredential(const std::string& target, const std::string& user,
                                 const std::string& secret,
                                 const CredentialCalls& calls = SystemCredentialCalls());
CredentialResult ReadCredential(const std::string& target, std::string& secret,
                                const CredentialCalls& calls = SystemCredentialCalls());
CredentialResult DeleteCredential(const std::string& target,
                                  const CredentialCalls& calls = SystemCredentialCalls());

}  // namespace zorv::platform
