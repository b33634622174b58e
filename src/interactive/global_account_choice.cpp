#include "interactive/global_account_choice.h"

#include <algorithm>

#include "interactive/display_text.h"
#include "interactive/letter_case.h"
#include "interactive/numbered_selection.h"
#include "support/localize/localize.h"
#include "terminal/input/input.h"
#include "terminal/printer/stream.h"

namespace zorv::interactive {
namespace {

void printLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) printer::Fprintln(printer::Console(), line);
}

}  // namespace

void sortGlobalAccountNameIgnoringCase(std::vector<configuration::GlobalAccount>& accounts) {
  std::stable_sort(
      accounts.begin(), accounts.end(),
      [](const configuration::GlobalAccount& a, const configuration::GlobalAccount& b) {
        const std::string la = LowerCase(a.DisplayName);
        const std::string lb = LowerCase(b.DisplayName);
        if (la != lb) return la < lb;
        if (a.DisplayName != b.DisplayName) return a.DisplayName < b.DisplayName;
        return a.Subdomain < b.Subdomain;
      });
}

FilteredGlobalAccounts filterGlobalAccountsByFavorites(
    const std::vector<configuration::GlobalAccount>& globalAccounts,
    const configuration::Reader& cfg) {
  const std::string serverURL = cfg.ServerURL();
  const auto& favorites = cfg.Favorites();
  const auto entry = std::ranges::find_if(
      favorites, [&](const configuration::Favorites& f) { return f.ServerURL == serverURL; });
  if (entry != favorites.end() && entry->SelectedGUIDs) {
    const std::vector<std::string>& guids = *entry->SelectedGUIDs;
    std::vector<configuration::GlobalAccount> chosen;
    for (const configuration::GlobalAccount& account : globalAccounts) {
      if (std::ranges::find(guids, account.GUID) != guids.end()) chosen.push_back(account);
    }
    if (!chosen.empty()) return {std::move(chosen), true};
  }
  return {globalAccounts, false};
}

std::vector<std::string> GlobalAccountListLines(
    const std::vector<configuration::GlobalAccount>& accounts, bool isFavoritesList) {
  std::vector<std::string> lines{localize::Sprintf(
      isFavoritesList ? localize::LoginSelectGaFavorites : localize::LoginSelectGa)};
  std::vector<std::string> markers;
  for (size_t i = 0; i < accounts.size(); ++i) {
    markers.push_back(makeSelectionEntry(static_cast<int>(i + 1)));
  }
  const std::string up = makeSelectionEntry(-1);
  size_t width = markers.empty() ? 0 : markers.back().size();
  if (isFavoritesList) {
    width = std::max(width, up.size());
    lines.push_back(
        EntryLine(up, width, localize::Sprintf(localize::LoginConsolePromptAllGlobalAccounts)));
  }
  for (size_t i = 0; i < accounts.size(); ++i) {
    lines.push_back(EntryLine(markers[i], width, DisplayText(accounts[i].DisplayName)));
  }
  return lines;
}

usererr::Result<configuration::GlobalAccount> showGlobalAccountsOrFavoritesAndNavigate(
    const std::vector<configuration::GlobalAccount>& fullGlobalAccounts,
    const std::vector<configuration::GlobalAccount>& filteredGlobalAccounts, bool isFavoritesList,
    bool autoSelectSingleEntry) {
  if (filteredGlobalAccounts.size() == 1 && autoSelectSingleEntry) {
    return filteredGlobalAccounts.front();
  }
  printLines(GlobalAccountListLines(filteredGlobalAccounts, isFavoritesList));
  input::Prompt prompt;
  prompt.Reader = input::ClearTextInputReader;
  prompt.PromptPrefix = localize::Sprintf(localize::LoginConsolePromptGlobalaccount);
  prompt.DoTrim = true;
  prompt.AllowEmptyValue = true;
  usererr::Result<int> index = selectByIndexOrNavigation(
      prompt, static_cast<int>(filteredGlobalAccounts.size()), isFavoritesList, false);
  if (!index) return index.error();
  if (*index == -1) {
    return showGlobalAccountsOrFavoritesAndNavigate(fullGlobalAccounts, fullGlobalAccounts, false,
                                                    false);
  }
  return filteredGlobalAccounts[static_cast<size_t>(*index - 1)];
}

usererr::Result<configuration::GlobalAccount> SelectGlobalAccount(
    const configuration::Reader& config, std::vector<configuration::GlobalAccount>& globalAccounts,
    bool autoSelectSingleEntry) {
  sortGlobalAccountNameIgnoringCase(globalAccounts);
  FilteredGlobalAccounts shown = filterGlobalAccountsByFavorites(globalAccounts, config);
  return showGlobalAccountsOrFavoritesAndNavigate(globalAccounts, shown.accounts,
                                                  shown.isFavoritesList, autoSelectSingleEntry);
}

}  // namespace zorv::interactive
