#include "storage/configuration/memory_credential_store.h"

namespace zorv::configuration {

CredentialStatus MemoryCredentialStore::Store(std::string_view service, std::string_view key,
                                              std::string_view secret) {
  ++calls;
  if (failAll || (maxSecretSize && secret.size() > *maxSecretSize)) {
    return CredentialStatus::Failed;
  }
  secrets[{std::string(service), std::string(key)}] = secret;
  return CredentialStatus::Ok;
}

FetchedSecret MemoryCredentialStore::Fetch(std::string_view service, std::string_view key) {
  ++calls;
  if (failAll) return {CredentialStatus::Failed, {}};
  const auto it = secrets.find({std::string(service), std::string(key)});
  if (it == secrets.end()) return {CredentialStatus::NotFound, {}};
  return {CredentialStatus::Ok, it->second};
}

CredentialStatus MemoryCredentialStore::Delete(std::string_view service, std::string_view key) {
  ++calls;
  if (failAll) return CredentialStatus::Failed;
  return secrets.erase({std::string(service), std::string(key)}) > 0 ? CredentialStatus::Ok
                                                                     : CredentialStatus::NotFound;
}

}  // namespace zorv::configuration
