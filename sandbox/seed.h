#pragma once

#include <chrono>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "accounts.h"
#include "expected.h"
#include "support/json/json.h"

namespace zorv::sandbox {

struct User {
  std::string userName;
  std::string password;
  std::string mail;
  std::string issuer;
  std::string identityProvider;          // empty: the default identity provider
  std::set<std::string> globalAccounts;  // GUIDs of the global accounts the user may see
};

// A JWT the sandbox accepts as proof of a user, for one identity provider.
struct Jwt {
  std::string token;
  std::string userName;
  std::string identityProvider;  // empty: the default identity provider
};

// Everything a seed file defines; the state is built from it at start and on reset.
struct SeedData {
  std::string serverVersion = "1.0.0";
  std::chrono::milliseconds browserLoginTimeout{120000};
  std::chrono::milliseconds subaccountCreationDelay{3000};
  std::vector<User> users;
  std::vector<Jwt> jwts;
  std::set<std::string> identityProviders;  // the custom ones, by name
  json::Value regions = json::Value::MakeArray();
  std::vector<Node> nodes;  // in creation order, parents before children
  std::string catalogueText;
};

// Reads a seed file; the catalogue it names is read relative to the file's
// folder. An empty path reads the seed shipped with the sandbox.
Expected<SeedData> LoadSeed(const std::string& path);

// Reads seed text. `baseDir` is the folder of relative catalogue paths; when
// it is empty, "catalogue.json" is the shipped catalogue and other paths must
// be absolute.
Expected<SeedData> ParseSeed(std::string_view text, const std::string& baseDir);

// The files shipped in sandbox/seed/, compiled into the program.
std::string_view ShippedSeed();
std::string_view ShippedCatalogue();

}  // namespace zorv::sandbox
