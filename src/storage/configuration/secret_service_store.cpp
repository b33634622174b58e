#include <libsecret/secret.h>

#include <string>

#include "storage/configuration/credential_store.h"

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

// Whether the store can keep a secret at all: its default collection exists
// and is unlocked. A lookup or a removal that finds nothing says nothing
// about a locked collection, or about a service that has none yet.
bool defaultCollectionUsable() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service == nullptr) {
    if (error != nullptr) g_error_free(error);
    return false;
  }
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  const bool usable = collection != nullptr && secret_collection_get_locked(collection) == FALSE;
  if (collection != nullptr) g_object_unref(collection);
  if (error != nullptr) g_error_free(error);
  g_object_unref(service);
  return usable;
}

// Nothing found: a missing entry where the store works, else a failure.
CredentialStatus nothingFound() {
  return defaultCollectionUsable() ? CredentialStatus::NotFound : CredentialStatus::Failed;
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
    if (secret == nullptr) return {nothingFound(), {}};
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
    return removed ? CredentialStatus::Ok : nothingFound();
  }
};

}  // namespace

std::unique_ptr<CredentialStore> NewSecretServiceStore() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace zorv::configuration
