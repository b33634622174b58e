#include "storage/configuration/version_check.h"

#include <gtest/gtest.h>

#include "storage/configuration/semantic_version.h"

namespace zorv::configuration {
namespace {

TEST(SemanticVersion, PrecedenceFollowsTheRules) {
  // Each version ranks below the next one.
  const char* ordered[] = {"v1.0.0-alpha",
                           "v1.0.0-alpha.1",
                           "v1.0.0-alpha.beta",
                           "v1.0.0-beta",
                           "v1.0.0-beta.2",
                           "v1.0.0-beta.11",
                           "v1.0.0-rc.1",
                           "v1.0.0",
                           "v1.2.0",
                           "v1.10.0",
                           "v2.116.3",
                           "v10.0.0",
                           "v99999999999999999999.0.0"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    SCOPED_TRACE(ordered[i]);
    const auto a = ParseSemanticVersion(ordered[i]);
    const auto b = ParseSemanticVersion(ordered[i + 1]);
    ASSERT_TRUE(a && b);
    EXPECT_LT(CompareSemanticVersions(*a, *b), 0);
    EXPECT_GT(CompareSemanticVersions(*b, *a), 0);
  }
  const auto shortForm = ParseSemanticVersion("v2");
  const auto withBuild = ParseSemanticVersion("v2.0.0+build.7");
  ASSERT_TRUE(shortForm && withBuild);
  EXPECT_EQ(CompareSemanticVersions(*shortForm, *withBuild), 0);
  for (const char* bad : {"", "1.0.0", "v", "v1.", "v01.0.0", "v1.0.0-", "v1.0.0-01", "v1.2-beta",
                          "v1.0.0+", "vabc", "v1.0.0.0", "v1.0.0 "}) {
    EXPECT_FALSE(ParseSemanticVersion(bad).has_value()) << bad;
  }
}

TEST(CheckClientVersion, AcceptsOlderFilesAndRefusesNewerOnes) {
  struct Case {
    std::string file, client;
    int exitCode;  // 0 accepted
    std::string message;
  };
  const std::string p = "/c/config.json";
  const Case cases[] = {
      {"2.116.3", "2.116.3", 0, ""},
      {"1.8.0", "2.116.3", 0, ""},
      {"2.116.3", "2.116.3-rc.1", 0, ""},  // the client's own pre-release is cut off
      {"2.116", "2.116.3", 0, ""},
      {"3.0.0", "DEV", 0, ""},
      {"abc", "DEV", 0, ""},
      {"2.116.4-beta", "2.116.3", 2,
       "The configuration at /c/config.json was written for a client with version "
       "2.116.4-beta. The currently used client has version 2.116.3. Hence the configuration "
       "cannot be used"},
      {"3.0.0", "2.116.3", 2,
       "The configuration at /c/config.json was written for a client with version 3.0.0. The "
       "currently used client has version 2.116.3. Hence the configuration cannot be used"},
      {"abc", "2.116.3", 1,
       "Unexpected error parsing version 'abc' of the configuration at /c/config.json."},
      {"1.0.0", "x.y", 1, "Unexpected error parsing client version 'x.y'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " / " + c.client);
    std::string version = c.file;
    const usererr::MaybeError e = checkClientVersion(version, c.client, p);
    if (c.exitCode == 0) {
      EXPECT_EQ(e, std::nullopt);
    } else {
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(usererr::ToInt(e->ExitCode()), c.exitCode);
      EXPECT_EQ(e->Message(), c.message);
    }
    EXPECT_EQ(version, c.file);
  }
  std::string empty;
  EXPECT_EQ(checkClientVersion(empty, "2.116.3", p), std::nullopt);
  EXPECT_EQ(empty, "1.8.0");
}

}  // namespace
}  // namespace zorv::configuration
