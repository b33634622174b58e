// The session storage against the real credential store: a Secret Service in
// a private D-Bus session, one whose keyring is locked, and no service at
// all. Run through with-keyring.sh, which provides the temporary home and the
// session; run any other way the tests skip themselves rather than touch the
// real keyring.

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "storage/configuration/configuration.h"
#include "storage/configuration/credential_store.h"
#include "storage/file/storage.h"
#include "support/client/version.h"
#include "support/testing/temp_home.h"

namespace zorv::configuration {
namespace {

using testsupport::Exists;
using testsupport::ReadFile;

bool inSandbox(const char* mode) {
  const char* value = std::getenv("ZORV_KEYRING_SANDBOX");
  return value != nullptr && std::string(value) == mode;
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!inSandbox(mode())) GTEST_SKIP() << "run through tests/keyring/with-keyring.sh";
    usererr::Result<file::storage> files = file::FileStorageLocations("");
    ASSERT_TRUE(files.ok());
    files_ = std::move(*files);
    ASSERT_EQ(load(), std::nullopt);
  }
  virtual const char* mode() const = 0;

  std::string service() const { return "cli.zorv.example:session"; }
  usererr::MaybeError load() {
    return LoadConfigurationInto(configuration_, MissingFile::Create, client::kVersion, files_);
  }
  std::string key() const { return files_.GetHashOfConfigFolderPath(); }
  std::string sessionFile() const { return files_.GetSessionCacheFilePath(); }
  void saveSession(const std::string& id) {
    configuration_->SetSessionID(id);
    ASSERT_EQ(configuration_->Save(), std::nullopt);
  }
  std::string reloadedSession() {
    EXPECT_EQ(load(), std::nullopt);
    return configuration_->SessionID();
  }
  file::storage files_;
  std::unique_ptr<ReadWriter> configuration_;
};

class SecretService : public Session {
  const char* mode() const override { return "keyring"; }
};

class NoService : public Session {
  const char* mode() const override { return "nobus"; }
};

// Locks every collection of the service, which cannot be undone without a
// prompt; so these cases run in a keyring of their own.
class LockedService : public Session {
 protected:
  const char* mode() const override { return "keyring"; }
  static void lockKeyring() {
    ::SecretService* service =
        secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    GList* collections = secret_service_get_collections(service);
    EXPECT_GT(secret_service_lock_sync(service, collections, nullptr, nullptr, nullptr), 0);
    g_list_free_full(collections, g_object_unref);
    g_object_unref(service);
  }
};

TEST_F(SecretService, StoresFetchesAndDeletesSecrets) {
  const std::unique_ptr<CredentialStore> store = NewSecretServiceStore();
  EXPECT_EQ(store->Fetch("probe:session", "k").status, CredentialStatus::NotFound);
  ASSERT_EQ(store->Store("probe:session", "k", "s3cr3t"), CredentialStatus::Ok);
  ASSERT_EQ(store->Store("probe:session", "k", "replaced"), CredentialStatus::Ok);
  const FetchedSecret fetched = store->Fetch("probe:session", "k");
  EXPECT_EQ(fetched.status, CredentialStatus::Ok);
  EXPECT_EQ(fetched.secret, "replaced");
  EXPECT_EQ(store->Fetch("probe:session", "other").status, CredentialStatus::NotFound);
  EXPECT_EQ(store->Fetch("other:session", "k").status, CredentialStatus::NotFound);
  EXPECT_EQ(store->Delete("probe:session", "k"), CredentialStatus::Ok);
  EXPECT_EQ(store->Delete("probe:session", "k"), CredentialStatus::NotFound);
}

TEST_F(SecretService, TheSessionLandsInTheStoreAndNotInTheFile) {
  saveSession("sid-in-keyring");
  const std::unique_ptr<CredentialStore> store = NewSecretServiceStore();
  const FetchedSecret fetched = store->Fetch(service(), key());
  EXPECT_EQ(fetched.status, CredentialStatus::Ok);
  EXPECT_EQ(fetched.secret, "sid-in-keyring");
  EXPECT_FALSE(Exists(sessionFile()));
  EXPECT_EQ(ReadFile(files_.GetConfigurationFilePath()).find("sid-in-keyring"), std::string::npos);

  EXPECT_EQ(reloadedSession(), "sid-in-keyring");
  saveSession("");
  EXPECT_EQ(store->Fetch(service(), key()).status, CredentialStatus::NotFound);
  EXPECT_EQ(reloadedSession(), "");
}

TEST_F(NoService, TheStoreFailsAndTheSessionGoesToTheFile) {
  const std::unique_ptr<CredentialStore> store = NewSecretServiceStore();
  EXPECT_EQ(store->Fetch(service(), key()).status, CredentialStatus::Failed);
  EXPECT_EQ(store->Store(service(), key(), "x"), CredentialStatus::Failed);
  EXPECT_EQ(store->Delete(service(), key()), CredentialStatus::Failed);

  saveSession("sid-in-file");
  EXPECT_EQ(ReadFile(sessionFile()), "sid-in-file");
  EXPECT_EQ(testsupport::Mode(sessionFile()), 0600u);
  EXPECT_EQ(reloadedSession(), "sid-in-file");
  saveSession("");
  EXPECT_FALSE(Exists(sessionFile()));
  EXPECT_EQ(reloadedSession(), "");
}

// A locked keyring finds nothing, yet that is no missing entry: the session
// goes to the file and is read from there, and a logout removes the file.
TEST_F(LockedService, ALockedKeyringCountsAsFailingAndTheFileHoldsTheSession) {
  const std::unique_ptr<CredentialStore> store = NewSecretServiceStore();
  ASSERT_EQ(store->Store("probe:session", "k", "s3cr3t"), CredentialStatus::Ok);
  lockKeyring();
  EXPECT_EQ(store->Fetch("probe:session", "k").status, CredentialStatus::Failed);
  EXPECT_EQ(store->Fetch("probe:session", "absent").status, CredentialStatus::Failed);
  EXPECT_EQ(store->Delete("probe:session", "absent"), CredentialStatus::Failed);

  saveSession("sid-in-file");
  EXPECT_EQ(ReadFile(sessionFile()), "sid-in-file");
  EXPECT_EQ(reloadedSession(), "sid-in-file");
  saveSession("");
  EXPECT_FALSE(Exists(sessionFile()));
  EXPECT_EQ(reloadedSession(), "");
}

}  // namespace
}  // namespace zorv::configuration
