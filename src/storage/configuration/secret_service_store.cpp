#include <memory>
#include <string>

#include "storage/configuration/credential_store.h"
#include "storage/configuration/secret_library.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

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

// Owners of the GLib values the library hands out, freed with the functions
// of the loaded library on every way out.
struct ErrorFree {
  const SecretLibrary* lib;
  void operator()(GError* error) const { lib->errorFree(error); }
};
struct ObjectUnref {
  const SecretLibrary* lib;
  void operator()(void* object) const { lib->objectUnref(object); }
};
struct PasswordFree {
  const SecretLibrary* lib;
  void operator()(gchar* password) const { lib->passwordFree(password); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;
using OwnedService = std::unique_ptr<SecretService, ObjectUnref>;
using OwnedCollection = std::unique_ptr<SecretCollection, ObjectUnref>;
using OwnedPassword = std::unique_ptr<gchar, PasswordFree>;

// Whether the store can keep a secret at all: its default collection exists
// and is unlocked. A lookup or a removal that finds nothing says nothing
// about a locked collection, or about a service that has none yet.
bool defaultCollectionUsable(const SecretLibrary& lib) {
  GError* error = nullptr;
  const OwnedService service(lib.serviceGetSync(SECRET_SERVICE_NONE, nullptr, &error),
                             ObjectUnref{&lib});
  const OwnedError serviceError(error, ErrorFree{&lib});
  if (!service) return false;
  error = nullptr;
  const OwnedCollection collection(
      lib.collectionForAliasSync(service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                 nullptr, &error),
      ObjectUnref{&lib});
  const OwnedError collectionError(error, ErrorFree{&lib});
  return collection && lib.collectionGetLocked(collection.get()) == FALSE;
}

// Nothing found: a missing entry where the store works, else a failure.
CredentialStatus nothingFound(const SecretLibrary& lib) {
  return defaultCollectionUsable(lib) ? CredentialStatus::NotFound : CredentialStatus::Failed;
}

// Every operation fails while libsecret cannot be loaded; the trace says
// once which library is missing.
class SecretServiceStore : public CredentialStore {
 public:
  CredentialStatus Store(std::string_view service, std::string_view key,
                         std::string_view secret) override {
    const SecretLibrary* lib = library();
    if (lib == nullptr) return CredentialStatus::Failed;
    const std::string s(service), k(key), value(secret), label = s + ":" + k;
    GError* error = nullptr;
    const gboolean stored = lib->passwordStoreSync(
        sessionSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error,
        "service", s.c_str(), "account", k.c_str(), nullptr);
    const OwnedError owned(error, ErrorFree{lib});
    return stored ? CredentialStatus::Ok : CredentialStatus::Failed;
  }

  FetchedSecret Fetch(std::string_view service, std::string_view key) override {
    const SecretLibrary* lib = library();
    if (lib == nullptr) return {CredentialStatus::Failed, {}};
    const std::string s(service), k(key);
    GError* error = nullptr;
    const OwnedPassword secret(lib->passwordLookupSync(sessionSchema(), nullptr, &error, "service",
                                                       s.c_str(), "account", k.c_str(), nullptr),
                               PasswordFree{lib});
    const OwnedError owned(error, ErrorFree{lib});
    if (owned) return {CredentialStatus::Failed, {}};
    if (!secret) return {nothingFound(*lib), {}};
    return {CredentialStatus::Ok, secret.get()};
  }

  CredentialStatus Delete(std::string_view service, std::string_view key) override {
    const SecretLibrary* lib = library();
    if (lib == nullptr) return CredentialStatus::Failed;
    const std::string s(service), k(key);
    GError* error = nullptr;
    const gboolean removed = lib->passwordClearSync(sessionSchema(), nullptr, &error, "service",
                                                    s.c_str(), "account", k.c_str(), nullptr);
    const OwnedError owned(error, ErrorFree{lib});
    if (owned) return CredentialStatus::Failed;
    return removed ? CredentialStatus::Ok : nothingFound(*lib);
  }

 private:
  const SecretLibrary* library() {
    std::string failure;
    const SecretLibrary* lib = LoadSecretLibrary(failure);
    if (lib == nullptr && !failureTraced_) {
      logger::Logf(localize::LogSessionStorageLibraryNotLoaded, failure);
      failureTraced_ = true;
    }
    return lib;
  }
  bool failureTraced_ = false;
};

}  // namespace

std::unique_ptr<CredentialStore> NewSecretServiceStore() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace zorv::configuration
