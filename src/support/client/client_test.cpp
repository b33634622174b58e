#include "support/client/client.h"

#include <gtest/gtest.h>

#include "support/client/version.h"

namespace zorv::client {
namespace {

TEST(Client, ProductLineAndVersion) {
  EXPECT_EQ(Version(), kVersion);
  EXPECT_EQ(ProductAndVersion(),
            "Ostrel ZORV command line interface (client v" + std::string(kVersion) + ")");
  EXPECT_EQ(VersionWithPrefix(), VersionWithPrefix(kVersion));
}

TEST(Client, VersionSegment) {
  EXPECT_EQ(VersionWithPrefix("1.0.0"), "v1.0.0");
  EXPECT_EQ(VersionWithPrefix("2.116.3"), "v2.116.3");
  EXPECT_EQ(VersionWithPrefix("DEV"), "v-1");
}

}  // namespace
}  // namespace zorv::client
