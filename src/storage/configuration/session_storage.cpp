#include "storage/configuration/session_storage.h"

#include "storage/configuration/configuration.h"
#include "storage/configuration/credential_store.h"
#include "storage/file/storage.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::configuration {

std::string HostNameOf(std::string_view url) {
  const size_t scheme = url.find("//");
  if (scheme == std::string_view::npos) return "";
  std::string_view rest = url.substr(scheme + 2);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    return std::string(rest.substr(1, close == std::string_view::npos ? rest.npos : close - 1));
  }
  return std::string(rest.substr(0, rest.find(':')));
}

std::string SessionServiceName() { return HostNameOf(DefaultServerURL()) + ":session"; }

std::string getSessionIDKey() { return getSessionIDKey(GetReader().Files()); }

std::string getSessionIDKey(const file::storage& files) {
  return files.GetHashOfConfigFolderPath();
}

namespace {

// Once the credential store holds the session (or has just forgotten it), a
// session file from a time the store was off or failing must not stay
// behind in the clear, nor become the session when the store fails later.
// A file that cannot be removed is traced; the store holds the truth anyway.
void removeSessionFileLeftBehind(const file::storage& storage) {
  if (!storage.HasCachedSession()) return;
  if (usererr::MaybeError e = storage.RemoveCachedSession()) logger::LogS(e->Message());
}

bool bypassed(bool secureStorageEnabled) {
  if (secureStorageEnabled) return false;
  logger::Log(localize::LogSessionstorageSecurestorageDisabled);
  return true;
}

}  // namespace

bool isSecureStorageBypassedOrDisabled() {
  return bypassed(GetReader().IsSecureSessionStorageEnabled());
}

usererr::Result<std::string> getSessionIDIfFound() {
  return getSessionIDIfFound(GetReader().Files(), GetReader().IsSecureSessionStorageEnabled());
}

usererr::Result<std::string> getSessionIDIfFound(const file::storage& files,
                                                 bool secureStorageEnabled) {
  if (!bypassed(secureStorageEnabled)) {
    const std::string key = getSessionIDKey(files);
    FetchedSecret fetched = GetCredentialStore().Fetch(SessionServiceName(), key);
    switch (fetched.status) {
      case CredentialStatus::NotFound:
        // The program removes the session file whenever the store takes a
        // session or forgets one; a file beside a missing entry therefore
        // holds a session the store refused to take (a Credential Manager
        // refusing a session too long for it, say), and it is the session.
        logger::Logf(localize::LogSessionstorageNotFound, key);
        return getSessionIDFromCacheIfFound(files);
      case CredentialStatus::Ok:
        logger::Logf(localize::LogSessionStorageLoaded, key);
        return std::move(fetched.secret);
      case CredentialStatus::Failed:
        logger::Log(localize::LogSessionStorageFallback);
        break;
    }
  }
  return getSessionIDFromCacheIfFound(files);
}

usererr::MaybeError saveOrDeleteSessionID(std::string_view sessionID) {
  return saveOrDeleteSessionID(GetReader().Files(), GetReader().IsSecureSessionStorageEnabled(),
                               sessionID);
}

usererr::MaybeError saveOrDeleteSessionID(const file::storage& files, bool secureStorageEnabled,
                                          std::string_view sessionID) {
  if (bypassed(secureStorageEnabled)) return saveSessionIDInCache(files, sessionID);
  if (!sessionID.empty()) return addSessionID(files, getSessionIDKey(files), sessionID);
  return removeSessionID(files, getSessionIDKey(files));
}

usererr::MaybeError addSessionID(std::string_view key, std::string_view sessionID) {
  return addSessionID(GetReader().Files(), key, sessionID);
}

usererr::MaybeError addSessionID(const file::storage& files, std::string_view key,
                                 std::string_view sessionID) {
  if (GetCredentialStore().Store(SessionServiceName(), key, sessionID) == CredentialStatus::Ok) {
    logger::Logf(localize::LogSessionStorageAdded, key);
    removeSessionFileLeftBehind(files);
    return std::nullopt;
  }
  logger::Log(localize::LogSessionStorageFallback);
  // A store that refuses this session may still hold an older one (of
  // another user, say), which must not come back in its place.
  if (GetCredentialStore().Delete(SessionServiceName(), key) == CredentialStatus::Ok) {
    logger::Logf(localize::LogSessionStorageDeleted, key);
  }
  return saveSessionIDInCache(files, sessionID);
}

usererr::MaybeError removeSessionID(std::string_view key) {
  return removeSessionID(GetReader().Files(), key);
}

usererr::MaybeError removeSessionID(const file::storage& files, std::string_view key) {
  switch (GetCredentialStore().Delete(SessionServiceName(), key)) {
    case CredentialStatus::Ok:
      logger::Logf(localize::LogSessionStorageDeleted, key);
      removeSessionFileLeftBehind(files);
      return std::nullopt;
    case CredentialStatus::NotFound:
      logger::Logf(localize::LogSessionstorageNotFound, key);
      removeSessionFileLeftBehind(files);
      return std::nullopt;
    case CredentialStatus::Failed:
      break;
  }
  logger::Log(localize::LogSessionStorageFallback);
  return saveSessionIDInCache(files, "");
}

usererr::MaybeError saveSessionIDInCache(std::string_view sessionID) {
  return saveSessionIDInCache(GetReader().Files(), sessionID);
}

usererr::MaybeError saveSessionIDInCache(const file::storage& storage, std::string_view sessionID) {
  if (!sessionID.empty()) return storage.WriteCachedSession(sessionID);
  if (storage.HasCachedSession()) return storage.RemoveCachedSession();
  return std::nullopt;
}

usererr::Result<std::string> getSessionIDFromCacheIfFound() {
  return getSessionIDFromCacheIfFound(GetReader().Files());
}

usererr::Result<std::string> getSessionIDFromCacheIfFound(const file::storage& storage) {
  if (!storage.HasCachedSession()) return std::string();
  return storage.ReadCachedSession();
}

}  // namespace zorv::configuration
