#include <libsecret/secret.h>

#include <string>

#include "configuration/credential_store.h"

namespace zorv::configuration {
namespace {

// Items of this program carry the service name and the key as attributes.
const SecretSchema* sessionSchema() {
  static const SecretSchema schema = {"com.ostrel.zorv.Session",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

class SecretServiceStore : public CredentialStore {
 public:
  CredentialStatus Store(std::string_view service, std::string_view key,
                         std::string_view secret) override {
    const std::string s(service), k(key), value(secret), label = s + ":" + k;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        sessionSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error,
        "service", s.c_str(), "account", k.c_str(), nullptr);
    if (error != nullptr) g_error_free(error);
    return stored ? CredentialStatus::Ok : CredentialStatus::Failed;
  }

  FetchedSecret Fetch(std::string_view service, std::string_view key) override {
    const std::string s(service), k(key);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(sessionSchema(), nullptr, &error, "service",
                                                s.c_str(), "account", k.c_str(), nullptr);
    if (error != nullptr) {
      g_error_free(error);
      if (secret != nullptr) secret_password_free(secret);
      return {CredentialStatus::Failed, {}};
    }
    // No item and no error: nothing is stored under this name.
    if (secret == nullptr) return {CredentialStatus::NotFound, {}};
    FetchedSecret fetched{CredentialStatus::Ok, secret};
    secret_password_free(secret);
    return fetched;
  }

  CredentialStatus Delete(std::string_view service, std::string_view key) override {
    const std::string s(service), k(key);
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(sessionSchema(), nullptr, &error, "service",
                                                        s.c_str(), "account", k.c_str(), nullptr);
    if (error != nullptr) {
      g_error_free(error);
      return CredentialStatus::Failed;
    }
    return removed ? CredentialStatus::Ok : CredentialStatus::NotFound;
  }
};

}  // namespace

std::unique_ptr<CredentialStore> NewSecretServiceStore() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace zorv::configuration
