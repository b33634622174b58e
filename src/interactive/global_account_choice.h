#pragma once

#include <string>
#include <vector>

#include "storage/configuration/configuration.h"
#include "storage/configuration/records.h"
#include "support/usererr/usererr.h"

// Choosing one global account from the list the server returned, with the
// user's favorite global accounts of the configured server offered first.
namespace zorv::interactive {

// Sorts the accounts in place and asks the user for one of them (the
// favorites first when there are any). With autoSelectSingleEntry a list of
// exactly one account (of favorites, if any) is answered without asking.
// The favorites are those stored in `config`.
usererr::Result<configuration::GlobalAccount> SelectGlobalAccount(
    const configuration::Reader& config, std::vector<configuration::GlobalAccount>& globalAccounts,
    bool autoSelectSingleEntry);

// By display name ignoring letter case, then by display name, then by
// subdomain.
void sortGlobalAccountNameIgnoringCase(std::vector<configuration::GlobalAccount>& accounts);

// The accounts of the sorted list that are favorites of the configured
// server, in list order, and true; or all accounts and false when the server
// has no favorites entry or none of its favorites is in the list.
struct FilteredGlobalAccounts {
  std::vector<configuration::GlobalAccount> accounts;
  bool isFavoritesList = false;
};
FilteredGlobalAccounts filterGlobalAccountsByFavorites(
    const std::vector<configuration::GlobalAccount>& globalAccounts,
    const configuration::Reader& cfg);

// Shows the list to choose from and asks; ".." on the favorites list shows
// all accounts.
usererr::Result<configuration::GlobalAccount> showGlobalAccountsOrFavoritesAndNavigate(
    const std::vector<configuration::GlobalAccount>& fullGlobalAccounts,
    const std::vector<configuration::GlobalAccount>& filteredGlobalAccounts, bool isFavoritesList,
    bool autoSelectSingleEntry);

// The lines of a list: the title, for the favorites list a "[..]" line to
// all accounts, then one numbered line per account with its display name.
std::vector<std::string> GlobalAccountListLines(
    const std::vector<configuration::GlobalAccount>& accounts, bool isFavoritesList);

}  // namespace zorv::interactive
