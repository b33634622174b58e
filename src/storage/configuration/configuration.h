#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/configuration/records.h"
#include "storage/configuration/settings/settings.h"
#include "storage/file/storage.h"
#include "support/usererr/usererr.h"

// The client's persistent state for one configuration file: server URL, last
// login, current target, favorites, trusted server URLs, installed
// autocompletion, setting values, and the session identifier (which is kept
// by the session storage, never in the file).
namespace zorv::configuration {

// The value of a setting and whether it is the default because the stored
// entry says "default".
struct SettingValue {
  std::string value;
  bool isDefault = false;
};

// Read-only view of the loaded configuration.
class Reader {
 public:
  virtual ~Reader() = default;

  virtual std::string AuthenticationIssuer() const = 0;
  virtual std::string AuthenticationMail() const = 0;
  // ID of the last directory of the target path that manages its own
  // authorizations; empty if none.
  virtual std::string AuthorizingDirectory() const = 0;
  virtual std::optional<configuration::Autocomplete> AutocompleteShell(
      std::string_view shellType) const = 0;
  virtual const std::vector<configuration::Autocomplete>& AutocompleteShells() const = 0;
  virtual std::string CustomIdp() const = 0;
  // ID of the last directory of the target path; empty if none.
  virtual std::string Directory() const = 0;
  virtual bool ExperimentalCommands() const = 0;
  virtual const std::vector<configuration::Favorites>& Favorites() const = 0;
  virtual std::string FormatOption() const = 0;
  virtual bool IsSecureSessionStorageEnabled() const = 0;
  virtual bool IsURLTrusted(std::string_view url) const = 0;
  virtual std::string LoginSSOParameter() const = 0;
  virtual bool LoginShowGlobalAccounts() const = 0;
  virtual std::string ServerURL() const = 0;
  virtual std::string SessionID() const = 0;
  // The stored value, or the default for "default", a missing entry or an
  // invalid stored value (which is traced).
  virtual SettingValue Setting(const settings::Setting& setting) const = 0;
  // ID of the last subaccount of the target path; empty if none.
  virtual std::string Subaccount() const = 0;
  // Subdomain of the global account of the target path; empty if none.
  virtual std::string Subdomain() const = 0;
  virtual const std::vector<TargetHierarchyItem>& TargetHierarchy() const = 0;
  virtual bool TargetHierarchyParameter() const = 0;
  virtual std::string ThemeParameter() const = 0;
  virtual const std::vector<std::string>& TrustedURLs() const = 0;
  virtual std::string UserName() const = 0;
  virtual bool VerboseOption() const = 0;
  // The file locations the configuration was loaded from: its file, its
  // cache folder (commands cache, session file).
  virtual const file::storage& Files() const = 0;
};

// Read-write view. Changes reach the file only through Save, which some
// operations call themselves.
class ReadWriter : public Reader {
 public:
  // Appends the URL unless it is already trusted; not saved.
  virtual void AddTrustedURL(std::string_view url) = 0;
  // Validates (normalising) and stores the value; whether it changed.
  // Not saved.
  virtual usererr::Result<bool> ChangeSetting(const settings::Setting& setting,
                                              std::string_view value) = 0;
  // Removes the first entry for the shell, then saves.
  virtual usererr::MaybeError DeleteAutocompleteConfiguration(std::string_view shellType) = 0;
  // Stores "default"; whether it changed. Not saved.
  virtual usererr::Result<bool> ResetSetting(const settings::Setting& setting) = 0;
  // Stores or removes the session identifier, then writes the file. A run
  // that set a new session (a login or logout) writes its login record
  // (server URL, user, identity provider, authentication, target) whole with
  // it; other changes merge with what other runs saved meanwhile. A save that
  // fails leaves the stored session and file as they were.
  virtual usererr::MaybeError Save() = 0;
  // Writes this run's changes except the login record and the session: the
  // login stored now stays until a Save writes the new one (the login saves
  // this way before it authenticates). The login record in memory stays.
  virtual usererr::MaybeError SaveKeepingLogin() = 0;
  virtual void SetAuthentication(std::string_view mail, std::string_view issuer) = 0;
  // Replaces the entry of the same shell or appends it, then saves.
  virtual usererr::MaybeError SetAutocompleteConfiguration(
      const configuration::Autocomplete& entry) = 0;
  virtual void SetCustomIdp(std::string_view idp) = 0;
  virtual void SetFavorites(std::vector<configuration::Favorites> favorites) = 0;
  virtual void SetServerURL(std::string_view url) = 0;
  virtual void SetSessionID(std::string_view sessionID) = 0;
  // Sets the subdomain of the first target item, or makes the target one
  // global account with only that subdomain.
  virtual void SetSubdomainForPartialLogin(std::string_view subdomain) = 0;
  virtual void SetTargetHierarchy(std::vector<TargetHierarchyItem> path) = 0;
  virtual void SetUserName(std::string_view user) = 0;
};

// What loading does when there is no configuration file yet.
enum class MissingFile {
  Create,       // write a new file (and remove any session stored for it)
  UseDefaults,  // answer from the defaults and write nothing
};

// Loads the configuration file of the file locations set for this run
// (creating it when missing, unless told otherwise), refuses a file written
// by a newer client and fills in defaults. The session identifier is fetched
// from session storage only when it is first asked for (Reader::SessionID)
// or by LoadSessionID.
usererr::MaybeError LoadConfiguration(MissingFile missing = MissingFile::Create);
// The same as written by a client of that version (tests fix one, so that
// their files do not follow the build's version), from the given locations
// (by default those set for this run).
usererr::MaybeError LoadConfiguration(MissingFile missing, std::string clientVersion);
usererr::MaybeError LoadConfiguration(MissingFile missing, std::string clientVersion,
                                      const file::storage& files);
// The same into the given slot instead of the loaded configuration of this
// run (GetReader): the slot holds what was loaded, also when the load failed
// part way (tests load their own configurations this way).
usererr::MaybeError LoadConfigurationInto(std::unique_ptr<ReadWriter>& slot, MissingFile missing,
                                          std::string clientVersion, const file::storage& files);

// Fetches the session identifier of the configuration (the loaded one of
// this run without an argument) unless that has happened already; the error
// of fetching it (a session file that cannot be read). Commands that use the
// session call it first, so that error ends their run instead of reading as
// "not logged in".
usererr::MaybeError LoadSessionID();
usererr::MaybeError LoadSessionID(const Reader& configuration);

// The loaded configuration; aborting with an internal error before
// LoadConfiguration.
const Reader& GetReader();
ReadWriter& GetReadWriter();

// The URL of the default CLI server (replaced at start-up from
// ZORV_DEFAULTSERVER when that is set).
const std::string& DefaultServerURL();
void SetDefaultServerURL(std::string url);

// Searches node's subaccounts (for type "subaccount") and then, depth first,
// its child directories for the node with the ID; returns path extended down
// to that node, and whether it was found.
std::pair<std::vector<TargetHierarchyItem>, bool> FindNodeRecursive(
    std::string_view type, std::string_view id, const std::vector<TargetHierarchyItem>& path,
    const NodeHierarchy& node);

}  // namespace zorv::configuration
