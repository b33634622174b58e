#include "platform/credentials.h"

#include "platform/windows/credential_calls.h"
#include "platform/windows/wide.h"

namespace zorv::platform {

const CredentialCalls& SystemCredentialCalls() {
  static const CredentialCalls calls;
  return calls;
}

bool HasSystemCredentialStore() { return true; }

// Any refusal of the write is a failure, whatever its code: Wine, for one,
// answers a name too long for it with ERROR_NOT_FOUND.
CredentialResult WriteCredential(const std::string& target, const std::string& user,
                                 const std::string& secret, const CredentialCalls& calls) {
  std::wstring wideTarget = windows::Widen(target);
  std::wstring wideUser = windows::Widen(user);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = wideTarget.data();
  credential.UserName = wideUser.data();
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
  return calls.write(&credential, 0) ? CredentialResult::Ok : CredentialResult::Failed;
}

CredentialResult ReadCredential(const std::string& target, std::string& secret,
                                const CredentialCalls& calls) {
  PCREDENTIALW credential = nullptr;
  if (!calls.read(windows::Widen(target).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    return ::GetLastError() == ERROR_NOT_FOUND ? CredentialResult::NotFound
                                               : CredentialResult::Failed;
  }
  secret.assign(reinterpret_cast<const char*>(credential->CredentialBlob),
                credential->CredentialBlobSize);
  calls.free(credential);
  return CredentialResult::Ok;
}

CredentialResult DeleteCredential(const std::string& target, const CredentialCalls& calls) {
  if (calls.remove(windows::Widen(target).c_str(), CRED_TYPE_GENERIC, 0)) {
    return CredentialResult::Ok;
  }
  return ::GetLastError() == ERROR_NOT_FOUND ? CredentialResult::NotFound
                                             : CredentialResult::Failed;
}

}  // namespace zorv::platform
