#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/configuration/configuration.h"
#include "storage/configuration/records.h"
#include "support/json/json.h"

// Texts that tell the user where the client stands. They are built here and
// printed by the callers.
namespace zorv::interactive {

// "Current target:" and the stored target path drawn as a small tree; empty
// without a session.
std::string BuildTargetInformation(const configuration::Reader& cfg);

// The same under the header "Now targeting:".
std::string BuildNowTargetingInformation(const configuration::Reader& cfg);

// The stored target as JSON (see docs/json-output.md): the global account,
// the directories from the outermost, and the subaccount, each with its ID,
// name and subdomain (null where none is stored); null without a session.
void WriteTargetJSON(json::Writer& out, const configuration::Reader& cfg);
// The same as a document of its own, indented by two blanks.
std::string BuildTargetJSON(const configuration::Reader& cfg);

// "Your Global Account favorites:" and one line per chosen account label, or
// "0 entries".
std::string BuildNowTargetingSetFavoritesInformation(
    const std::vector<std::string>& selectedGlobalAccountNames);

// The header in the Info style, then one Info line per target item, each
// below the first indented as a branch of the one above; empty without a
// session.
std::string buildInfo(const configuration::Reader& cfg, std::string_view header);

// The header in the Info style, then "  <name>" per name, or "  0 entries".
std::string buildInfoFavorites(const std::vector<std::string>& names, std::string_view header);

// "<display name> (<type>, subdomain: <subdomain>)" for a global account,
// "<display name> (<type>, ID: <id>)" for a directory or subaccount.
std::string itemText(const configuration::TargetHierarchyItem& item);
// The text of a node type ("global account", "directory", "subaccount"); empty
// for a type this client does not know.
std::string itemTypeToText(std::string_view type);

}  // namespace zorv::interactive
