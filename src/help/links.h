#pragma once

#include <string_view>

namespace zorv::help {

// Addresses of the product documentation and of the client download page
// shown on help pages.
inline constexpr std::string_view kCommandReferenceLink =
    "https://help.ostrel.example/zorv/command-reference";
inline constexpr std::string_view kGettingStartedLink =
    "https://help.ostrel.example/zorv/getting-started";
inline constexpr std::string_view kConceptsHowToLink =
    "https://help.ostrel.example/zorv/concepts-and-how-tos";
inline constexpr std::string_view kDownloadClientLink = "https://tools.ostrel.example/zorv";

}  // namespace zorv::help
