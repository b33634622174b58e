#pragma once

#include <string>
#include <vector>

#include "storage/configuration/configuration.h"
#include "storage/configuration/records.h"
#include "support/usererr/usererr.h"

// Marking global accounts as favorites of the configured server in a
// full-screen multiple choice.
namespace zorv::interactive {

// The options of one run: the accounts (sorted), their labels "<display name>
// (<subdomain>)" and their GUIDs, in the same order.
struct GlobalAccountFavoritesManager {
  std::vector<configuration::GlobalAccount> Accounts;
  std::vector<std::string> Options;
  std::vector<std::string> GUIDs;

  // For each GUID the label of the first account with it; unknown GUIDs are
  // dropped.
  std::vector<std::string> mapGUIDsToOptions(const std::vector<std::string>& guids) const;
  // For each label the GUID of the first account with it; unknown labels are
  // dropped.
  std::vector<std::string> mapOptionsToGUIDs(const std::vector<std::string>& labels) const;
};

GlobalAccountFavoritesManager NewGlobalAccountFavoritesManager(
    std::vector<configuration::GlobalAccount> accounts);

// The new favorites entry of the configured server, the labels of the chosen
// accounts, and the user error that ends the command (with it the entry is
// the unchanged current one).
struct FavoritesSelection {
  configuration::Favorites favorites;
  std::vector<std::string> labels;
  usererr::MaybeError error;
};
FavoritesSelection SelectGlobalAccountFavorites(
    std::vector<configuration::GlobalAccount> globalAccounts, const configuration::Reader& cfg,
    const std::vector<configuration::Favorites>& existingFavorites);

}  // namespace zorv::interactive
