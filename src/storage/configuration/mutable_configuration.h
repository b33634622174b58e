#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storage/configuration/configuration.h"
#include "storage/configuration/records.h"
#include "support/client/version.h"

namespace zorv::configuration {

// The fields of the configuration file, in file order.
struct ConfigurationFile {
  std::string SERVERURL;
  std::string USERNAME;
  std::string CUSTOMIDP;
  std::string VERSION;
  OptionalList<TargetHierarchyItem> TARGETHIERARCHY;
  OptionalList<configuration::Favorites> FAVORITES;
  Authentication AUTHENTICATION;
  OptionalList<std::string> TRUSTEDURLS;
  OptionalList<Autocomplete> AUTOCOMPLETESHELLS;
  std::optional<std::map<std::string, std::string>> SETTINGS;

  bool operator==(const ConfigurationFile&) const = default;
};

// The stored text of a setting entry.
struct SettingDirect {
  std::string stored;
  bool isDefault = false;  // the entry says "default"
  bool present = false;    // the entry exists
};

// The loaded configuration: the file's fields and the session identifier.
// The identifier is fetched from session storage only when it is first
// asked for (or a save needs it), so a run that never uses the session never
// contacts the credential store.
class mutableConfiguration : public ReadWriter {
 public:
  ConfigurationFile file;
  mutable std::string sessionID;
  // The client version stamped into the file by every save, against which a
  // file written by a newer client is refused: the build's own unless the
  // loader was given another.
  std::string clientVersion = client::kVersion;
  // Where the configuration was loaded from and is saved to.
  file::storage files;

  // Reader
  std::string AuthenticationIssuer() const override { return file.AUTHENTICATION.Issuer; }
  std::string AuthenticationMail() const override { return file.AUTHENTICATION.Mail; }
  std::string AuthorizingDirectory() const override;
  std::optional<configuration::Autocomplete> AutocompleteShell(
      std::string_view shellType) const override;
  const std::vector<configuration::Autocomplete>& AutocompleteShells() const override;
  std::string CustomIdp() const override { return file.CUSTOMIDP; }
  std::string Directory() const override;
  bool ExperimentalCommands() const override;
  const std::vector<configuration::Favorites>& Favorites() const override;
  std::string FormatOption() const override;
  bool IsSecureSessionStorageEnabled() const override;
  bool IsURLTrusted(std::string_view url) const override;
  std::string LoginSSOParameter() const override;
  bool LoginShowGlobalAccounts() const override;
  std::string ServerURL() const override { return file.SERVERURL; }
  // Fetches the identifier on first use; a failed fetch is traced and reads
  // as no session (loadSessionID returns the failure itself).
  std::string SessionID() const override;
  SettingValue Setting(const settings::Setting& setting) const override;
  std::string Subaccount() const override;
  std::string Subdomain() const override;
  const std::vector<TargetHierarchyItem>& TargetHierarchy() const override;
  bool TargetHierarchyParameter() const override;
  std::string ThemeParameter() const override;
  const std::vector<std::string>& TrustedURLs() const override;
  std::string UserName() const override { return file.USERNAME; }
  bool VerboseOption() const override;
  const file::storage& Files() const override { return files; }
  SettingDirect settingDirect(const settings::Setting& setting) const;
  const std::string& version() const { return file.VERSION; }

  // ReadWriter
  void AddTrustedURL(std::string_view url) override;
  usererr::Result<bool> ChangeSetting(const settings::Setting& setting,
                                      std::string_view value) override;
  usererr::MaybeError DeleteAutocompleteConfiguration(std::string_view shellType) override;
  usererr::Result<bool> ResetSetting(const settings::Setting& setting) override;
  usererr::MaybeError Save() override;
  usererr::MaybeError SaveKeepingLogin() override;
  void SetAuthentication(std::string_view mail, std::string_view issuer) override;
  usererr::MaybeError SetAutocompleteConfiguration(
      const configuration::Autocomplete& entry) override;
  void SetCustomIdp(std::string_view idp) override { file.CUSTOMIDP = idp; }
  void SetFavorites(std::vector<configuration::Favorites> favorites) override;
  void SetServerURL(std::string_view url) override { file.SERVERURL = url; }
  void SetSessionID(std::string_view id) override;
  void SetSubdomainForPartialLogin(std::string_view subdomain) override;
  void SetTargetHierarchy(std::vector<TargetHierarchyItem> path) override;
  void SetUserName(std::string_view user) override { file.USERNAME = user; }
  // Adds the entry "default" when the setting has none; whether it did.
  bool initNewSetting(const settings::Setting& setting);
  // Marks the identifier as not fetched yet; it is fetched with the value of
  // login.securestore that holds now, whatever the setting becomes later.
  void deferSessionLoad();
  // Fetches the identifier now unless it is fetched or set already; the
  // error of fetching it (also on later calls).
  usererr::MaybeError loadSessionID() const;
  void setVersion(std::string_view version) { file.VERSION = version; }
  // Marks the fields as they are now as the content of the file: Save
  // writes over another run's changes only where this run changed a field.
  void rememberAsSaved() { saved_ = file; }

 private:
  bool boolSetting(const settings::Setting& setting) const;
  usererr::Result<bool> storeSetting(const settings::Setting& setting, const std::string& value);

  mutable bool sessionPending_ = false;  // deferSessionLoad armed, not fetched or set since
  bool secureStoreAtLoad_ = true;        // login.securestore when the load was deferred
  mutable usererr::MaybeError sessionLoadError_;
  // What the file holds now (nothing when there is no file).
  usererr::MaybeError readSavedFile(std::optional<ConfigurationFile>& disk,
                                    std::string& diskBytes) const;
  // Save and SaveKeepingLogin: under the configuration's lock, takes what
  // another run saved since this run read the file into every field this run
  // has not changed, then writes the file (and, with the login, the session).
  usererr::MaybeError save(bool withLogin);

  ConfigurationFile saved_;                            // the file as this run last read or wrote it
  mutable std::optional<std::string> savedSessionID_;  // the stored session; unknown before a load
};

}  // namespace zorv::configuration
