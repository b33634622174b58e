#include <windows.h>
// wincred.h needs windows.h before it.
#include <wincred.h>

#include "platform/credentials.h"
#include "platform/windows/wide.h"

namespace zorv::platform {

bool HasSystemCredentialStore() { return true; }

CredentialResult WriteCredential(const std::string& target, const std::string& user,
                                 const std::string& secret) {
  std::wstring wideTarget = windows::Widen(target);
  std::wstring wideUser = windows::Widen(user);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = wideTarget.data();
  credential.UserName = wideUser.data();
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
  return ::CredWriteW(&credential, 0) ? CredentialResult::Ok : CredentialResult::Failed;
}

CredentialResult ReadCredential(const std::string& target, std::string& secret) {
  PCREDENTIALW credential = nullptr;
  if (!::CredReadW(windows::Widen(target).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    return ::GetLastError() == ERROR_NOT_FOUND ? CredentialResult::NotFound
                                               : CredentialResult::Failed;
  }
  secret.assign(reinterpret_cast<const char*>(credential->CredentialBlob),
                credential->CredentialBlobSize);
  ::CredFree(credential);
  return CredentialResult::Ok;
}

CredentialResult DeleteCredential(const std::string& target) {
  if (::CredDeleteW(windows::Widen(target).c_str(), CRED_TYPE_GENERIC, 0)) {
    return CredentialResult::Ok;
  }
  return ::GetLastError() == ERROR_NOT_FOUND ? CredentialResult::NotFound
                                             : CredentialResult::Failed;
}

}  // namespace zorv::platform
