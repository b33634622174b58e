#include "platform/credentials.h"
#include "storage/configuration/credential_store.h"

namespace zorv::configuration {
namespace {

CredentialStatus statusOf(platform::CredentialResult result) {
  switch (result) {
    case platform::CredentialResult::Ok:
      return CredentialStatus::Ok;
    case platform::CredentialResult::NotFound:
      return CredentialStatus::NotFound;
    case platform::CredentialResult::Failed:
      break;
  }
  return CredentialStatus::Failed;
}

// One credential per service name and key: named service ":" key, with the
// key as its user name.
class PlatformCredentialStore : public CredentialStore {
 public:
  explicit PlatformCredentialStore(const platform::CredentialCalls& calls) : calls_(calls) {}

  CredentialStatus Store(std::string_view service, std::string_view key,
                         std::string_view secret) override {
    return statusOf(platform::WriteCredential(targetOf(service, key), std::string(key),
                                              std::string(secret), calls_));
  }

  FetchedSecret Fetch(std::string_view service, std::string_view key) override {
    FetchedSecret fetched;
    fetched.status =
        statusOf(platform::ReadCredential(targetOf(service, key), fetched.secret, calls_));
    if (fetched.status != CredentialStatus::Ok) fetched.secret.clear();
    return fetched;
  }

  CredentialStatus Delete(std::string_view service, std::string_view key) override {
    return statusOf(platform::DeleteCredential(targetOf(service, key), calls_));
  }

 private:
  static std::string targetOf(std::string_view service, std::string_view key) {
    return std::string(service) + ":" + std::string(key);
  }

  const platform::CredentialCalls& calls_;
};

}  // namespace

std::unique_ptr<CredentialStore> NewPlatformCredentialStore(
    const platform::CredentialCalls& calls) {
  return std::make_unique<PlatformCredentialStore>(calls);
}

}  // namespace zorv::configuration
