#pragma once

// Test support: a temporary home with the file locations of its default
// configuration, an in-memory credential store, and loading from those
// locations as a client of a fixed version into the fixture's own
// configuration (this run's loaded configuration, GetReader, stays unloaded).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "storage/configuration/configuration.h"
#include "storage/configuration/memory_credential_store.h"
#include "storage/configuration/mutable_configuration.h"
#include "storage/file/storage.h"
#include "support/client/version.h"
#include "support/testing/temp_home.h"

namespace zorv::configuration::testing {

class ConfigurationTest : public ::testing::Test {
 protected:
  static constexpr const char* kClientVersion = "2.116.3";

  ConfigurationTest() : defaultServer_(DefaultServerURL()) {
    usererr::Result<file::storage> files = file::FileStorageLocations("");
    EXPECT_TRUE(files.ok());
    if (files.ok()) files_ = std::move(*files);
    auto store = std::make_unique<MemoryCredentialStore>();
    store_ = store.get();
    SetCredentialStore(std::move(store));
  }
  ~ConfigurationTest() override {
    SetCredentialStore(nullptr);
    SetDefaultServerURL(defaultServer_);
  }

  // Loads the configuration of the home as a client of version
  // kClientVersion.
  usererr::MaybeError loadConfiguration(MissingFile missing = MissingFile::Create) {
    return LoadConfigurationInto(configuration_, missing, kClientVersion, files_);
  }
  // The same as the build's version.
  usererr::MaybeError loadAsThisBuild(MissingFile missing = MissingFile::Create) {
    return LoadConfigurationInto(configuration_, missing, client::kVersion, files_);
  }
  // The configuration loaded last; aborting before the first load.
  const Reader& reader() const { return readWriter(); }
  ReadWriter& readWriter() const {
    if (!configuration_) usererr::InternalError("the test loaded no configuration");
    return *configuration_;
  }
  // Saves the session identifier, as a login or a logout does.
  void saveSession(const std::string& id) const {
    readWriter().SetSessionID(id);
    ASSERT_EQ(readWriter().Save(), std::nullopt);
  }
  // The session of the configuration loaded anew.
  std::string reloadedSession() {
    EXPECT_EQ(loadConfiguration(), std::nullopt);
    return reader().SessionID();
  }
  const file::storage& storage() const { return files_; }
  std::string configPath() const { return storage().GetConfigurationFilePath(); }
  std::string configText() const { return testsupport::ReadFile(configPath()); }
  void writeConfig(const std::string& text) const { testsupport::WriteFile(configPath(), text); }
  std::string sessionPath() const { return storage().GetSessionCacheFilePath(); }
  // The loaded configuration as its concrete record.
  mutableConfiguration& loaded() const { return dynamic_cast<mutableConfiguration&>(readWriter()); }

  testsupport::TempHome home_;
  file::storage files_;
  std::unique_ptr<ReadWriter> configuration_;
  MemoryCredentialStore* store_ = nullptr;
  std::string defaultServer_;
};

}  // namespace zorv::configuration::testing
