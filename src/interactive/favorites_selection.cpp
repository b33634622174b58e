#include "interactive/favorites_selection.h"

#include <algorithm>

#include "interactive/display_text.h"
#include "interactive/global_account_choice.h"
#include "interactive/letter_case.h"
#include "interactive/multi_select.h"
#include "support/localize/localize.h"
#include "terminal/input/input.h"

namespace zorv::interactive {
namespace {

constexpr size_t kFavoritesPageSize = 10;

std::vector<std::string> multiSelectTemplate(const MultiSelectView& view) {
  std::string header;
  if (view.showHelp && !view.help.empty()) header += view.help + " ";
  header += view.message;
  if (view.filterEnabled) {
    header += " " + localize::Sprintf(localize::FavoriteSelectionFilter);
    header += view.filter.empty() ? localize::Sprintf(localize::FavoriteSelectionFilterNone)
                                  : " " + DisplayText(view.filter);
  }
  // The key help gets a line of its own, so that a narrow console cuts
  // neither it nor the filter.
  std::vector<std::string> lines{header};
  if (!view.showAnswer) lines.push_back(localize::Sprintf(localize::FavoriteSelectionKeyHelp));
  const std::string blanks(view.focusIcon.size(), ' ');
  for (const MultiSelectView::Line& line : view.page) {
    std::string text = line.focused ? view.focusIcon : blanks;
    text += " " + (line.marked ? view.markedIcon : view.unmarkedIcon) + " " + line.label;
    if (!line.description.empty()) text += " (" + line.description + ")";
    lines.push_back(std::move(text));
  }
  return lines;
}

}  // namespace

std::vector<std::string> GlobalAccountFavoritesManager::mapGUIDsToOptions(
    const std::vector<std::string>& guids) const {
  std::vector<std::string> labels;
  for (const std::string& guid : guids) {
    const auto at = std::ranges::find(GUIDs, guid);
    if (at != GUIDs.end()) labels.push_back(Options[static_cast<size_t>(at - GUIDs.begin())]);
  }
  return labels;
}

std::vector<std::string> GlobalAccountFavoritesManager::mapOptionsToGUIDs(
    const std::vector<std::string>& labels) const {
  std::vector<std::string> guids;
  for (const std::string& label : labels) {
    const auto at = std::ranges::find(Options, label);
    if (at != Options.end()) guids.push_back(GUIDs[static_cast<size_t>(at - Options.begin())]);
  }
  return guids;
}

GlobalAccountFavoritesManager NewGlobalAccountFavoritesManager(
    std::vector<configuration::GlobalAccount> accounts) {
  GlobalAccountFavoritesManager manager;
  for (const configuration::GlobalAccount& account : accounts) {
    // Labels are shown on the console, so they never carry terminal controls.
    manager.Options.push_back(DisplayText(account.DisplayName + " (" + account.Subdomain + ")"));
    manager.GUIDs.push_back(account.GUID);
  }
  manager.Accounts = std::move(accounts);
  return manager;
}

FavoritesSelection SelectGlobalAccountFavorites(
    std::vector<configuration::GlobalAccount> globalAccounts, const configuration::Reader& cfg,
    const std::vector<configuration::Favorites>& existingFavorites) {
  sortGlobalAccountNameIgnoringCase(globalAccounts);
  const GlobalAccountFavoritesManager manager =
      NewGlobalAccountFavoritesManager(std::move(globalAccounts));
  const std::string serverURL = cfg.ServerURL();
  configuration::Favorites current{serverURL, std::nullopt};
  const auto entry = std::ranges::find_if(
      existingFavorites,
      [&](const configuration::Favorites& f) { return f.ServerURL == serverURL; });
  if (entry != existingFavorites.end()) current = *entry;

  MultiSelect question;
  question.Message = localize::Sprintf(localize::FavoriteSelectionPrompt, manager.Accounts.size());
  question.Options = manager.Options;
  question.Default =
      manager.mapGUIDsToOptions(current.SelectedGUIDs.value_or(std::vector<std::string>{}));
  question.PageSize = kFavoritesPageSize;
  question.KeepFilter = true;
  question.Template = multiSelectTemplate;
  question.Filter = [&manager](std::string_view filter, std::string_view label, size_t index) {
    if (index >= manager.Accounts.size()) return false;
    const std::string wanted = LowerCase(filter);
    return LowerCase(label).find(wanted) != std::string::npos ||
           LowerCase(manager.Accounts[index].Subdomain).find(wanted) != std::string::npos;
  };
  const MultiSelectAnswer answer = AskMultiSelect(question);
  if (answer.error) {
    if (*answer.error == kInterrupt || *answer.error == "EOF") {
      return {current, {}, usererr::NewCanceledS("")};
    }
    return {current, {}, usererr::NewError(localize::FavoriteSelectionFailed, *answer.error)};
  }
  return {{serverURL, manager.mapOptionsToGUIDs(answer.marked)}, answer.marked, std::nullopt};
}

}  // namespace zorv::interactive
