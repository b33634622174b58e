#include "interactive/target_info.h"

#include "interactive/display_text.h"
#include "support/localize/localize.h"
#include "support/terminal/sanitize.h"
#include "support/text/join.h"
#include "terminal/printer/printer.h"

namespace zorv::interactive {
namespace {

std::string info(std::string text) { return printer::Simple(std::move(text)).Info().String(); }

// Row 0 stands at the left edge; every further row hangs below the one
// before it.
std::string indentForRow(size_t row) {
  if (row == 0) return " ";
  std::string indent = " ";
  for (size_t i = 1; i < row; ++i) indent += "    ";
  return indent + " └─ ";
}

std::string joinLines(const std::vector<std::string>& lines) { return text::Join(lines, "\n"); }

}  // namespace

std::string itemText(const configuration::TargetHierarchyItem& item) {
  const std::string property =
      item.Type == configuration::kNodeTypeGlobalAccount
          ? localize::Sprintf(localize::TargetInfoPropertySubdomain, DisplayText(item.Subdomain))
          : localize::Sprintf(localize::TargetInfoPropertyId, DisplayText(item.ID));
  return DisplayText(item.DisplayName) + " (" + itemTypeToText(item.Type) + ", " + property + ")";
}

std::string buildInfo(const configuration::Reader& cfg, std::string_view header) {
  if (cfg.SessionID().empty()) return "";
  std::vector<std::string> lines{info(std::string(header))};
  const auto& path = cfg.TargetHierarchy();
  for (size_t row = 0; row < path.size(); ++row) {
    lines.push_back(info(indentForRow(row) + itemText(path[row])));
  }
  return joinLines(lines);
}

std::string buildInfoFavorites(const std::vector<std::string>& names, std::string_view header) {
  std::vector<std::string> lines{info(std::string(header))};
  if (names.empty()) {
    lines.push_back("  " + localize::Sprintf(localize::FavoritesSelectedNone));
  }
  for (const std::string& name : names) lines.push_back("  " + name);
  return joinLines(lines);
}

namespace {

void writeTextOrNull(json::Writer& out, std::string_view key, const std::string& text) {
  out.Key(key);
  if (text.empty()) {
    out.Null();
  } else {
    out.String(text);
  }
}

void writeNode(json::Writer& out, const configuration::TargetHierarchyItem& item) {
  out.BeginObject();
  writeTextOrNull(out, "id", item.ID);
  writeTextOrNull(out, "name", item.DisplayName);
  writeTextOrNull(out, "subdomain", item.Subdomain);
  out.EndObject();
}

}  // namespace

void WriteTargetJSON(json::Writer& out, const configuration::Reader& cfg) {
  if (cfg.SessionID().empty()) {
    out.Null();
    return;
  }
  const configuration::TargetHierarchyItem* globalAccount = nullptr;
  const configuration::TargetHierarchyItem* subaccount = nullptr;
  std::vector<const configuration::TargetHierarchyItem*> directories;
  for (const configuration::TargetHierarchyItem& item : cfg.TargetHierarchy()) {
    if (item.Type == configuration::kNodeTypeGlobalAccount && globalAccount == nullptr) {
      globalAccount = &item;
    } else if (item.Type == configuration::kNodeTypeDirectory) {
      directories.push_back(&item);
    } else if (item.Type == configuration::kNodeTypeSubaccount) {
      subaccount = &item;
    }
  }
  out.BeginObject();
  out.Key("globalAccount");
  if (globalAccount != nullptr) {
    writeNode(out, *globalAccount);
  } else {
    out.Null();
  }
  out.Key("directories").BeginArray();
  for (const configuration::TargetHierarchyItem* directory : directories) {
    writeNode(out, *directory);
  }
  out.EndArray();
  out.Key("subaccount");
  if (subaccount != nullptr) {
    writeNode(out, *subaccount);
  } else {
    out.Null();
  }
  out.EndObject();
}

std::string BuildTargetJSON(const configuration::Reader& cfg) {
  json::Writer out(json::WriteOptions{2, false});
  WriteTargetJSON(out, cfg);
  // Names come from the server: the document is made safe for the terminal
  // like every other outside text (JSON keeps its meaning).
  return terminal::SanitizeText(out.str());
}

std::string BuildTargetInformation(const configuration::Reader& cfg) {
  return buildInfo(cfg, localize::Sprintf(localize::TargetInfoHeader));
}

std::string BuildNowTargetingInformation(const configuration::Reader& cfg) {
  return buildInfo(cfg, localize::Sprintf(localize::TargetInfoHeaderNow));
}

std::string BuildNowTargetingSetFavoritesInformation(
    const std::vector<std::string>& selectedGlobalAccountNames) {
  return buildInfoFavorites(selectedGlobalAccountNames,
                            localize::Sprintf(localize::FavoritesSelected));
}

std::string itemTypeToText(std::string_view type) {
  if (type == configuration::kNodeTypeGlobalAccount)
    return localize::Sprintf(localize::TargetInfoTypeGa);
  if (type == configuration::kNodeTypeDirectory)
    return localize::Sprintf(localize::TargetInfoTypeDir);
  if (type == configuration::kNodeTypeSubaccount)
    return localize::Sprintf(localize::TargetInfoTypeSa);
  // A type this client does not know (a hand-edited configuration) has no
  // text of its own.
  return "";
}

}  // namespace zorv::interactive
