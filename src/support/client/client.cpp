#include "support/client/client.h"

#include "support/client/version.h"
#include "support/localize/localize.h"

namespace zorv::client {
namespace {

constexpr std::string_view kProductName = "Ostrel ZORV command line interface";
constexpr std::string_view kDevelopmentVersion = "DEV";

}  // namespace

std::string Version() { return kVersion; }

std::string ProductName() { return std::string(kProductName); }

std::string ProductAndVersion() {
  return localize::Sprintf(localize::VersionCliWithVersion, kProductName, kVersion);
}

std::string VersionWithPrefix() { return VersionWithPrefix(kVersion); }

std::string VersionWithPrefix(std::string_view version) {
  if (version == kDevelopmentVersion) return "v-1";
  return "v" + std::string(version);
}

}  // namespace zorv::client
