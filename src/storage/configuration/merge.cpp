#include "storage/configuration/merge.h"

#include <algorithm>
#include <map>
#include <string>

namespace zorv::configuration {
namespace {

template <typename T>
const T& pick(const T& base, const T& mine, const T& disk) {
  return mine == base ? disk : mine;
}

bool contains(const OptionalList<std::string>& list, const std::string& item) {
  return list && std::ranges::find(*list, item) != list->end();
}

// The disk's URLs without those this run removed, then those this run added.
OptionalList<std::string> mergeURLs(const OptionalList<std::string>& base,
                                    const OptionalList<std::string>& mine,
                                    const OptionalList<std::string>& disk) {
  if (mine == base) return disk;
  if (!mine || !disk) return mine;
  std::vector<std::string> merged;
  for (const std::string& url : *disk) {
    if (contains(base, url) && !contains(mine, url)) continue;
    merged.push_back(url);
  }
  for (const std::string& url : *mine) {
    if (!contains(base, url) && std::ranges::find(merged, url) == merged.end()) {
      merged.push_back(url);
    }
  }
  return merged;
}

constexpr std::string_view kDefaultEntry = "default";

using SettingsMap = std::optional<std::map<std::string, std::string>>;

const std::string* entry(const SettingsMap& map, const std::string& key) {
  if (!map) return nullptr;
  const auto it = map->find(key);
  return it == map->end() ? nullptr : &it->second;
}

bool sameEntry(const std::string* a, const std::string* b) {
  return a == nullptr ? b == nullptr : b != nullptr && *a == *b;
}

// Entry by entry: what this run added, changed or removed, over the disk's.
// A "default" entry that this run only filled in for a missing setting does
// not replace an entry that another run saved meanwhile.
SettingsMap mergeSettings(const SettingsMap& base, const SettingsMap& mine,
                          const SettingsMap& disk) {
  if (mine == base) return disk;
  if (!mine) return mine;
  std::map<std::string, std::string> merged = disk.value_or(std::map<std::string, std::string>{});
  if (base) {
    for (const auto& [key, value] : *base) {
      if (entry(mine, key) == nullptr) merged.erase(key);
    }
  }
  for (const auto& [key, value] : *mine) {
    const std::string* before = entry(base, key);
    if (sameEntry(before, &value)) continue;
    if (before == nullptr && value == kDefaultEntry && merged.contains(key)) continue;
    merged[key] = value;
  }
  return merged;
}

}  // namespace

bool SameLogin(const ConfigurationFile& a, const ConfigurationFile& b) {
  return a.SERVERURL == b.SERVERURL && a.USERNAME == b.USERNAME && a.CUSTOMIDP == b.CUSTOMIDP &&
         a.AUTHENTICATION == b.AUTHENTICATION;
}

void CopyLoginRecord(const ConfigurationFile& from, ConfigurationFile& to) {
  to.SERVERURL = from.SERVERURL;
  to.USERNAME = from.USERNAME;
  to.CUSTOMIDP = from.CUSTOMIDP;
  to.AUTHENTICATION = from.AUTHENTICATION;
  to.TARGETHIERARCHY = from.TARGETHIERARCHY;
}

ConfigurationFile MergeConfiguration(const ConfigurationFile& base, const ConfigurationFile& mine,
                                     const ConfigurationFile& disk, LoginRecordFrom login) {
  ConfigurationFile merged;
  merged.SERVERURL = pick(base.SERVERURL, mine.SERVERURL, disk.SERVERURL);
  merged.USERNAME = pick(base.USERNAME, mine.USERNAME, disk.USERNAME);
  merged.CUSTOMIDP = pick(base.CUSTOMIDP, mine.CUSTOMIDP, disk.CUSTOMIDP);
  merged.VERSION = mine.VERSION;
  merged.TARGETHIERARCHY = pick(base.TARGETHIERARCHY, mine.TARGETHIERARCHY, disk.TARGETHIERARCHY);
  merged.FAVORITES = pick(base.FAVORITES, mine.FAVORITES, disk.FAVORITES);
  merged.AUTHENTICATION = pick(base.AUTHENTICATION, mine.AUTHENTICATION, disk.AUTHENTICATION);
  merged.TRUSTEDURLS = mergeURLs(base.TRUSTEDURLS, mine.TRUSTEDURLS, disk.TRUSTEDURLS);
  merged.AUTOCOMPLETESHELLS =
      pick(base.AUTOCOMPLETESHELLS, mine.AUTOCOMPLETESHELLS, disk.AUTOCOMPLETESHELLS);
  merged.SETTINGS = mergeSettings(base.SETTINGS, mine.SETTINGS, disk.SETTINGS);
  if (login == LoginRecordFrom::Mine) CopyLoginRecord(mine, merged);
  if (login == LoginRecordFrom::Disk) CopyLoginRecord(disk, merged);
  return merged;
}

}  // namespace zorv::configuration
