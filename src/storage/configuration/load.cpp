#include <memory>

#include "storage/configuration/configuration.h"
#include "storage/configuration/file_format.h"
#include "storage/configuration/mutable_configuration.h"
#include "storage/configuration/version_check.h"
#include "storage/file/storage.h"
#include "support/client/version.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::configuration {
namespace {

constexpr const char* kReaderBeforeLoad = "GetReader called before initialization configuration";
constexpr const char* kReadWriterBeforeLoad =
    "GetReadWriter called before initialization configuration";
constexpr const char* kBuiltInDefaultServerURL = "https://cli.zorv.example";

std::unique_ptr<ReadWriter>& clientConfiguration() {
  static std::unique_ptr<ReadWriter> instance;
  return instance;
}

std::string& defaultServerURL() {
  static std::string url = kBuiltInDefaultServerURL;
  return url;
}

// Fills in the server URL and a "default" entry for every setting that has
// none, and saves when anything was added (and saving is wanted).
usererr::MaybeError initDefaultsAndSettings(mutableConfiguration& config, bool save = true) {
  bool saveRequired = false;
  if (config.file.SERVERURL.empty()) {
    config.file.SERVERURL = DefaultServerURL();
    saveRequired = true;
  }
  for (const settings::Setting* setting : settings::Settings()) {
    if (config.initNewSetting(*setting)) saveRequired = true;
  }
  if (saveRequired && save) return config.Save();
  return std::nullopt;
}

}  // namespace

const std::string& DefaultServerURL() { return defaultServerURL(); }
void SetDefaultServerURL(std::string url) { defaultServerURL() = std::move(url); }

const Reader& GetReader() {
  if (!clientConfiguration()) usererr::InternalError(kReaderBeforeLoad);
  return *clientConfiguration();
}

ReadWriter& GetReadWriter() {
  if (!clientConfiguration()) usererr::InternalError(kReadWriterBeforeLoad);
  return *clientConfiguration();
}

usererr::MaybeError LoadConfiguration(MissingFile missing) {
  return LoadConfiguration(missing, client::kVersion);
}

usererr::MaybeError LoadConfiguration(MissingFile missing, std::string clientVersion) {
  return LoadConfiguration(missing, std::move(clientVersion), file::CliFilesStorage());
}

usererr::MaybeError LoadConfiguration(MissingFile missing, std::string clientVersion,
                                      const file::storage& files) {
  return LoadConfigurationInto(clientConfiguration(), missing, std::move(clientVersion), files);
}

usererr::MaybeError LoadConfigurationInto(std::unique_ptr<ReadWriter>& slot, MissingFile missing,
                                          std::string clientVersion, const file::storage& files) {
  auto owned = std::make_unique<mutableConfiguration>();
  mutableConfiguration& config = *owned;
  config.clientVersion = std::move(clientVersion);
  config.files = files;
  slot = std::move(owned);

  const file::storage& storage = config.files;
  const std::string path = storage.GetConfigurationFilePath();
  logger::Logf(localize::LogConfigReadingFrom, path);

  usererr::Result<bool> exists = storage.LoginConfigurationExists();
  if (!exists) return exists.error();
  if (!*exists && missing == MissingFile::UseDefaults) {
    // Nothing is written and the session storage is not asked: the next run
    // that may write creates the file and clears any session stored for it.
    config.setVersion(config.clientVersion);
    config.SetSessionID("");
    config.rememberAsSaved();
    return initDefaultsAndSettings(config, false);
  }
  if (!*exists) {
    // A new configuration starts without a session: the first save removes
    // any identifier still stored for it.
    config.SetSessionID("");
    if (usererr::MaybeError e = config.Save()) return e;
  }

  usererr::Result<std::string> bytes = storage.ReadLoginConfiguration();
  if (!bytes) return bytes.error();
  if (usererr::MaybeError e = DecodeConfiguration(*bytes, config.file)) {
    return UndecodableConfiguration(path, *e);
  }
  config.rememberAsSaved();

  if (usererr::MaybeError e = checkClientVersion(config.file.VERSION, config.clientVersion, path)) {
    return e;
  }
  if (*exists) config.deferSessionLoad();
  return initDefaultsAndSettings(config);
}

usererr::MaybeError LoadSessionID() { return LoadSessionID(GetReader()); }

usererr::MaybeError LoadSessionID(const Reader& configuration) {
  const auto* config = dynamic_cast<const mutableConfiguration*>(&configuration);
  return config ? config->loadSessionID() : std::nullopt;
}

}  // namespace zorv::configuration
