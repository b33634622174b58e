#include "clientcommands/autocomplete/autocomplete_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zorv::clientcommands {
namespace {

TEST(RcFileSelection, ANumberOrAListedTextChoosesAnOption) {
  const std::vector<rcFileOption> options{{"/h/.bash_profile", false}, {"/h/.bashrc", true}};
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"1", 1},
      {"2", 2},
      {"3", 3},  // 3: the custom path
      {"/h/.bashrc", 2},
      {"Custom", 3},
      {"0", std::nullopt},
      {"4", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"custom", std::nullopt},
      {"/h/.profile", std::nullopt},
      {"2x", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [answer, chosen] : cases) {
    EXPECT_EQ(validateRcFileSelection(answer, options), chosen) << answer;
  }
}

}  // namespace
}  // namespace zorv::clientcommands
