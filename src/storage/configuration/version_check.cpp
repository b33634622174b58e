#include "storage/configuration/version_check.h"

#include "storage/configuration/semantic_version.h"
#include "support/localize/localize.h"

namespace zorv::configuration {

usererr::MaybeError checkClientVersion(std::string& fileVersion, std::string_view clientVersion,
                                       std::string_view path) {
  if (fileVersion == clientVersion) return std::nullopt;
  if (fileVersion.empty()) {
    fileVersion = kVersionOfUnversionedFiles;
    return std::nullopt;
  }
  if (clientVersion == "DEV") return std::nullopt;

  const std::string_view clientRelease = clientVersion.substr(0, clientVersion.find('-'));
  const auto client = ParseSemanticVersion("v" + std::string(clientRelease));
  if (!client) return usererr::NewError(localize::ConfigErrorClientVParsing, clientVersion);
  const auto file = ParseSemanticVersion("v" + fileVersion);
  if (!file) {
    return usererr::NewError(localize::ConfigErrorClientVParsingFromFile, fileVersion, path);
  }
  if (CompareSemanticVersions(*client, *file) >= 0) return std::nullopt;
  return usererr::NewFailure(localize::ConfigErrorClientVVersionsDiverge, path, fileVersion,
                             clientVersion);
}

}  // namespace zorv::configuration
