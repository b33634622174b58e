#include "storage/configuration/mutable_configuration.h"

#include <algorithm>

#include "storage/configuration/file_format.h"
#include "storage/configuration/merge.h"
#include "storage/configuration/session_storage.h"
#include "storage/configuration/version_check.h"
#include "storage/file/lock.h"
#include "storage/file/storage.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::configuration {
namespace {

constexpr std::string_view kDefaultMarker = "default";
constexpr const char* kSettingNotBoolean = "Setting is not boolean";

template <typename T>
const std::vector<T>& orEmpty(const OptionalList<T>& list) {
  static const std::vector<T> empty;
  return list ? *list : empty;
}

// The last item of the target path of the given type that satisfies accept.
template <typename F>
const TargetHierarchyItem* lastOfType(const OptionalList<TargetHierarchyItem>& path,
                                      std::string_view type, F accept) {
  const std::vector<TargetHierarchyItem>& items = orEmpty(path);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->Type == type && accept(*it)) return &*it;
  }
  return nullptr;
}

bool anyItem(const TargetHierarchyItem&) { return true; }

// The stored text of the secure-store setting; empty when it has none.
std::string secureStoreEntry(const ConfigurationFile& file) {
  if (!file.SETTINGS) return "";
  const auto it = file.SETTINGS->find(settings::LoginSecureStore.PersistenceKey());
  return it == file.SETTINGS->end() ? "" : it->second;
}

bool managesAuthorizations(const TargetHierarchyItem& item) {
  const std::vector<std::string>& features = orEmpty(item.DirectoryFeatures);
  return std::ranges::find(features, kDirectoryFeatureAuthorizations) != features.end();
}

}  // namespace

std::string mutableConfiguration::AuthorizingDirectory() const {
  const TargetHierarchyItem* item =
      lastOfType(file.TARGETHIERARCHY, kNodeTypeDirectory, managesAuthorizations);
  return item ? item->ID : "";
}

std::optional<configuration::Autocomplete> mutableConfiguration::AutocompleteShell(
    std::string_view shellType) const {
  for (const configuration::Autocomplete& entry : AutocompleteShells()) {
    if (entry.ShellType == shellType) return entry;
  }
  return std::nullopt;
}

const std::vector<configuration::Autocomplete>& mutableConfiguration::AutocompleteShells() const {
  return orEmpty(file.AUTOCOMPLETESHELLS);
}

std::string mutableConfiguration::Directory() const {
  const TargetHierarchyItem* item = lastOfType(file.TARGETHIERARCHY, kNodeTypeDirectory, anyItem);
  return item ? item->ID : "";
}

bool mutableConfiguration::ExperimentalCommands() const {
  return boolSetting(settings::ExperimentalCommands);
}

const std::vector<configuration::Favorites>& mutableConfiguration::Favorites() const {
  return orEmpty(file.FAVORITES);
}

std::string mutableConfiguration::FormatOption() const { return Setting(settings::Format).value; }

bool mutableConfiguration::IsSecureSessionStorageEnabled() const {
  return boolSetting(settings::LoginSecureStore);
}

bool mutableConfiguration::IsURLTrusted(std::string_view url) const {
  return std::ranges::find(TrustedURLs(), url) != TrustedURLs().end();
}

std::string mutableConfiguration::LoginSSOParameter() const {
  return Setting(settings::LoginSSO).value;
}

bool mutableConfiguration::LoginShowGlobalAccounts() const {
  return boolSetting(settings::LoginShowGlobalAccounts);
}

SettingValue mutableConfiguration::Setting(const settings::Setting& setting) const {
  const SettingDirect direct = settingDirect(setting);
  SettingValue result{direct.isDefault ? setting.DefaultValue() : direct.stored, direct.isDefault};
  if (!setting.ValidateValue(result.value, false).ok()) {
    logger::Logf(localize::ConfigLogInvalidSetting, result.value, setting.PersistenceKey(),
                 setting.DefaultValue());
    result.value = setting.DefaultValue();
  }
  return result;
}

std::string mutableConfiguration::Subaccount() const {
  const TargetHierarchyItem* item = lastOfType(file.TARGETHIERARCHY, kNodeTypeSubaccount, anyItem);
  return item ? item->ID : "";
}

std::string mutableConfiguration::Subdomain() const {
  const TargetHierarchyItem* item =
      lastOfType(file.TARGETHIERARCHY, kNodeTypeGlobalAccount, anyItem);
  return item ? item->Subdomain : "";
}

const std::vector<TargetHierarchyItem>& mutableConfiguration::TargetHierarchy() const {
  return orEmpty(file.TARGETHIERARCHY);
}

bool mutableConfiguration::TargetHierarchyParameter() const {
  return boolSetting(settings::TargetHierarchy);
}

std::string mutableConfiguration::ThemeParameter() const { return Setting(settings::Theme).value; }

const std::vector<std::string>& mutableConfiguration::TrustedURLs() const {
  return orEmpty(file.TRUSTEDURLS);
}

bool mutableConfiguration::VerboseOption() const { return boolSetting(settings::Verbose); }

SettingDirect mutableConfiguration::settingDirect(const settings::Setting& setting) const {
  if (!file.SETTINGS) return {};
  const auto it = file.SETTINGS->find(setting.PersistenceKey());
  if (it == file.SETTINGS->end()) return {};
  return {it->second, it->second == kDefaultMarker, true};
}

bool mutableConfiguration::boolSetting(const settings::Setting& setting) const {
  if (setting.Type() != "boolean") usererr::InternalError(kSettingNotBoolean);
  return Setting(setting).value == "true";
}

void mutableConfiguration::AddTrustedURL(std::string_view url) {
  if (IsURLTrusted(url)) return;
  if (!file.TRUSTEDURLS) file.TRUSTEDURLS.emplace();
  file.TRUSTEDURLS->emplace_back(url);
}

usererr::Result<bool> mutableConfiguration::storeSetting(const settings::Setting& setting,
                                                         const std::string& value) {
  const std::string key = setting.PersistenceKey();
  if (!file.SETTINGS || !file.SETTINGS->contains(key)) {
    return usererr::NewError(localize::SettingsChangeFailedMissing, key);
  }
  std::string& stored = (*file.SETTINGS)[key];
  if (stored == value) return false;
  stored = value;
  return true;
}

usererr::Result<bool> mutableConfiguration::ChangeSetting(const settings::Setting& setting,
                                                          std::string_view value) {
  usererr::Result<std::string> normalized = setting.ValidateValue(value, true);
  if (!normalized) return normalized.error();
  return storeSetting(setting, *normalized);
}

usererr::Result<bool> mutableConfiguration::ResetSetting(const settings::Setting& setting) {
  return storeSetting(setting, std::string(kDefaultMarker));
}

usererr::MaybeError mutableConfiguration::DeleteAutocompleteConfiguration(
    std::string_view shellType) {
  if (file.AUTOCOMPLETESHELLS) {
    auto& entries = *file.AUTOCOMPLETESHELLS;
    const auto it = std::ranges::find_if(
        entries, [&](const configuration::Autocomplete& e) { return e.ShellType == shellType; });
    if (it != entries.end()) entries.erase(it);
  }
  return Save();
}

usererr::MaybeError mutableConfiguration::SetAutocompleteConfiguration(
    const configuration::Autocomplete& entry) {
  if (!file.AUTOCOMPLETESHELLS) file.AUTOCOMPLETESHELLS.emplace();
  auto& entries = *file.AUTOCOMPLETESHELLS;
  const auto it = std::ranges::find_if(entries, [&](const configuration::Autocomplete& e) {
    return e.ShellType == entry.ShellType;
  });
  if (it != entries.end()) {
    *it = entry;
  } else {
    entries.push_back(entry);
  }
  return Save();
}

usererr::MaybeError mutableConfiguration::readSavedFile(std::optional<ConfigurationFile>& disk,
                                                        std::string& diskBytes) const {
  const file::storage& storage = files;
  usererr::Result<bool> exists = storage.LoginConfigurationExists();
  if (!exists) return exists.error();
  if (!*exists) return std::nullopt;
  usererr::Result<std::string> bytes = storage.ReadLoginConfiguration();
  if (!bytes) return bytes.error();
  const std::string path = storage.GetConfigurationFilePath();
  ConfigurationFile content;
  if (usererr::MaybeError e = DecodeConfiguration(*bytes, content)) {
    return UndecodableConfiguration(path, *e);
  }
  if (usererr::MaybeError e = checkClientVersion(content.VERSION, clientVersion, path)) return e;
  disk = std::move(content);
  diskBytes = std::move(*bytes);
  return std::nullopt;
}

usererr::MaybeError mutableConfiguration::Save() { return save(true); }

usererr::MaybeError mutableConfiguration::SaveKeepingLogin() { return save(false); }

usererr::MaybeError mutableConfiguration::save(bool withLogin) {
  const file::storage& storage = files;
  const std::string path = storage.GetConfigurationFilePath();
  // Runs in parallel save one after the other, each over what the others
  // saved before it.
  const file::ExclusiveLock lock(file::LockFilePath(path));
  // Configuration writes happen only under this lock, so a temporary file of
  // one that is still there belongs to a run that was killed.
  if (lock.Held()) storage.RemoveStaleConfigurationWrites();

  // The login of a save that keeps the stored one is restored in memory
  // afterwards: it is saved later, whole, or not at all.
  ConfigurationFile unsavedLogin;
  if (!withLogin) CopyLoginRecord(file, unsavedLogin);
  struct RestoreLogin {
    mutableConfiguration& config;
    const ConfigurationFile& login;
    bool active;
    ~RestoreLogin() {
      if (active) CopyLoginRecord(login, config.file);
    }
  } restore{*this, unsavedLogin, !withLogin};

  // An identifier that was never fetched nor set is left where it is stored,
  // unless login.securestore changed since: then it moves.
  const bool sessionInPlay =
      withLogin && (!sessionPending_ || IsSecureSessionStorageEnabled() != secureStoreAtLoad_);
  if (sessionInPlay) {
    if (usererr::MaybeError e = loadSessionID()) return e;
  }
  // This run logged in or out: its login record wins whole, with its session.
  const bool sessionSwitched = sessionInPlay && (!savedSessionID_ || *savedSessionID_ != sessionID);
  const bool sessionMoves = sessionInPlay && secureStoreEntry(file) != secureStoreEntry(saved_);

  std::optional<ConfigurationFile> disk;
  std::string diskBytes;
  if (usererr::MaybeError e = readSavedFile(disk, diskBytes)) return e;
  // Another run that logged in or out since this run read the file keeps
  // its login whole against a run that did not: what such a run changed of
  // the record belonged to the login before, and its session is not stored
  // over the other run's.
  const bool otherLoginSaved = disk && !SameLogin(*disk, saved_);
  LoginRecordFrom login = LoginRecordFrom::EachField;
  if (sessionSwitched) login = LoginRecordFrom::Mine;
  if (!withLogin || (!sessionSwitched && otherLoginSaved)) login = LoginRecordFrom::Disk;
  if (disk) {
    file = MergeConfiguration(saved_, file, *disk, login);
  } else if (login == LoginRecordFrom::Disk) {
    CopyLoginRecord(saved_, file);
  }
  const bool storeSession = sessionSwitched || (sessionMoves && login != LoginRecordFrom::Disk);

  setVersion(clientVersion);
  const std::string bytes = EncodeConfiguration(file);
  // A save that would write what the file already holds leaves it as it is:
  // writing, flushing and renaming it would change nothing but its time.
  if (disk && !storeSession && bytes == diskBytes) {
    rememberAsSaved();
    return std::nullopt;
  }
  logger::Logf(localize::LogConfigStoringTo, path);
  // Write new, then switch: the file is written (and flushed) under its
  // temporary name first, so that a full disk fails the save before the
  // stored session changes; the session, then the file's rename, switch.
  file::PendingFile pending;
  if (usererr::MaybeError e = storage.PrepareLoginConfiguration(bytes, pending)) return e;
  std::optional<std::string> previousSession;
  if (storeSession) {
    // Put back should the file not take its place after all (a folder
    // there, a failing disk).
    if (usererr::Result<std::string> stored =
            getSessionIDIfFound(files, IsSecureSessionStorageEnabled());
        stored.ok()) {
      previousSession = std::move(*stored);
    }
    if (usererr::MaybeError e =
            saveOrDeleteSessionID(files, IsSecureSessionStorageEnabled(), sessionID)) {
      return e;
    }
    savedSessionID_ = sessionID;
  }
  if (usererr::MaybeError e = storage.CommitLoginConfiguration(pending)) {
    if (previousSession &&
        !saveOrDeleteSessionID(files, IsSecureSessionStorageEnabled(), *previousSession)) {
      savedSessionID_ = *previousSession;
    }
    return e;
  }
  rememberAsSaved();
  return std::nullopt;
}

void mutableConfiguration::SetAuthentication(std::string_view mail, std::string_view issuer) {
  file.AUTHENTICATION.Mail = mail;
  file.AUTHENTICATION.Issuer = issuer;
}

void mutableConfiguration::SetFavorites(std::vector<configuration::Favorites> favorites) {
  file.FAVORITES = std::move(favorites);
}

void mutableConfiguration::SetSubdomainForPartialLogin(std::string_view subdomain) {
  if (file.TARGETHIERARCHY && !file.TARGETHIERARCHY->empty()) {
    file.TARGETHIERARCHY->front().Subdomain = subdomain;
    return;
  }
  TargetHierarchyItem item;
  item.Type = kNodeTypeGlobalAccount;
  item.Subdomain = subdomain;
  file.TARGETHIERARCHY = std::vector<TargetHierarchyItem>{std::move(item)};
}

void mutableConfiguration::SetTargetHierarchy(std::vector<TargetHierarchyItem> path) {
  file.TARGETHIERARCHY = std::move(path);
}

bool mutableConfiguration::initNewSetting(const settings::Setting& setting) {
  if (!file.SETTINGS) file.SETTINGS.emplace();
  return file.SETTINGS->emplace(setting.PersistenceKey(), std::string(kDefaultMarker)).second;
}

std::string mutableConfiguration::SessionID() const {
  if (usererr::MaybeError e = loadSessionID()) logger::LogS(e->Message());
  return sessionID;
}

void mutableConfiguration::SetSessionID(std::string_view id) {
  sessionID = id;
  sessionPending_ = false;
  sessionLoadError_.reset();
}

void mutableConfiguration::deferSessionLoad() {
  sessionID.clear();
  sessionLoadError_.reset();
  secureStoreAtLoad_ = IsSecureSessionStorageEnabled();
  sessionPending_ = true;
}

usererr::MaybeError mutableConfiguration::loadSessionID() const {
  if (!sessionPending_) return sessionLoadError_;
  sessionPending_ = false;
  usererr::Result<std::string> id = getSessionIDIfFound(files, secureStoreAtLoad_);
  if (!id) {
    sessionLoadError_ = id.error();
    return sessionLoadError_;
  }
  sessionID = std::move(*id);
  savedSessionID_ = sessionID;
  return std::nullopt;
}

}  // namespace zorv::configuration
