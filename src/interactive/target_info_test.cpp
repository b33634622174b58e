#include "interactive/target_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/configuration/mutable_configuration.h"
#include "terminal/theme/theme.h"

namespace zorv::interactive {
namespace {

using configuration::TargetHierarchyItem;

class TargetInfo : public ::testing::Test {
 protected:
  void SetUp() override { theme::SetTestTheme(); }
  void TearDown() override { theme::SetTheme("none"); }

  configuration::mutableConfiguration cfg_;
};

const std::vector<TargetHierarchyItem> kThreeLevels = {
    {"globalaccount", "ga-sub", "ga-guid", "Global", std::nullopt},
    {"directory", "dir-sub", "dir-guid", "Dir", std::vector<std::string>{"AUTHORIZATIONS"}},
    {"subaccount", "sa-sub", "sa-guid", "Sub", std::nullopt},
};

TEST_F(TargetInfo, DrawsTheTargetPathAsATreeBelowItsHeader) {
  cfg_.sessionID = "session";
  cfg_.file.TARGETHIERARCHY = kThreeLevels;
  const std::string tree =
      "<Info> Global (global account, subdomain: ga-sub)</Info>\n"
      "<Info>  └─ Dir (directory, ID: dir-guid)</Info>\n"
      "<Info>      └─ Sub (subaccount, ID: sa-guid)</Info>";
  EXPECT_EQ(BuildTargetInformation(cfg_), "<Info>Current target:</Info>\n" + tree);
  EXPECT_EQ(BuildNowTargetingInformation(cfg_), "<Info>Now targeting:</Info>\n" + tree);
}

TEST_F(TargetInfo, DeeperPathsHangEachLevelBelowTheOneBefore) {
  cfg_.sessionID = "session";
  std::vector<TargetHierarchyItem> path = {kThreeLevels[0]};
  for (const char* id : {"d1", "d2", "d3"}) path.push_back({"directory", "", id, id, std::nullopt});
  cfg_.file.TARGETHIERARCHY = path;
  EXPECT_EQ(BuildTargetInformation(cfg_),
            "<Info>Current target:</Info>\n"
            "<Info> Global (global account, subdomain: ga-sub)</Info>\n"
            "<Info>  └─ d1 (directory, ID: d1)</Info>\n"
            "<Info>      └─ d2 (directory, ID: d2)</Info>\n"
            "<Info>          └─ d3 (directory, ID: d3)</Info>");
}

TEST_F(TargetInfo, AnItemOfAnUnknownTypeShowsNoTypeText) {
  cfg_.sessionID = "session";
  cfg_.file.TARGETHIERARCHY = {kThreeLevels[0], {"folder", "f-sub", "f-guid", "F", std::nullopt}};
  EXPECT_EQ(BuildTargetInformation(cfg_),
            "<Info>Current target:</Info>\n"
            "<Info> Global (global account, subdomain: ga-sub)</Info>\n"
            "<Info>  └─ F (, ID: f-guid)</Info>");
}

// Subdomains and IDs come from the server like the names: shown, never
// executed.
TEST_F(TargetInfo, ServerTextsOfEveryItemAreShownVisibly) {
  cfg_.sessionID = "session";
  cfg_.file.TARGETHIERARCHY = {{"globalaccount", "ga\x1b]0;t\x07", "g", "G\x1b[2J", std::nullopt},
                               {"subaccount", "s", "id-\x1b[31m", "S", std::nullopt}};
  const std::string info = BuildNowTargetingInformation(cfg_);
  EXPECT_EQ(info.find('\x1b'), std::string::npos) << info;
  EXPECT_EQ(info.find('\x07'), std::string::npos) << info;
  EXPECT_NE(info.find("ga\\u001b]0;t\\u0007"), std::string::npos) << info;
  EXPECT_NE(info.find("id-\\u001b[31m"), std::string::npos) << info;
}

TEST_F(TargetInfo, IsEmptyWithoutSession) {
  cfg_.file.TARGETHIERARCHY = kThreeLevels;
  EXPECT_EQ(BuildTargetInformation(cfg_), "");
  EXPECT_EQ(BuildNowTargetingInformation(cfg_), "");
}

TEST_F(TargetInfo, ListsTheChosenFavoritesOrNone) {
  EXPECT_EQ(BuildNowTargetingSetFavoritesInformation({"Global (ga-sub)", "Other (other)"}),
            "<Info>Your Global Account favorites:</Info>\n  Global (ga-sub)\n  Other (other)");
  EXPECT_EQ(BuildNowTargetingSetFavoritesInformation({}),
            "<Info>Your Global Account favorites:</Info>\n  0 entries");
}

}  // namespace
}  // namespace zorv::interactive
