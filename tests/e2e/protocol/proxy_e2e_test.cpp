// Requests through a real HTTP proxy taken from the standard environment
// variables.
#include <gtest/gtest.h>

#include <cstdlib>

#include "protocol/http_client.h"
#include "protocol/protocol.h"
#include "raw_server.h"
#include "tinyproxy.h"

namespace zorv::e2e {
namespace {

// The connection of a real run: libcurl and the steady clock.
const protocol::Connection kReal = protocol::RealConnection();

class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!proxy.Started()) GTEST_SKIP() << "tinyproxy could not be started";
  }
  void TearDown() override {
    for (const char* v : {"http_proxy", "https_proxy", "no_proxy"}) ::unsetenv(v);
  }
  Tinyproxy proxy;
};

TEST_F(ProxyTest, PlainHttpGoesThroughTheProxyUnlessExcluded) {
  RawServer server("HTTP/1.1 200 OK\r\nX-TAZU-Backend-Status: 200\r\nContent-Length: 2\r\n\r\n[]");
  ::setenv("http_proxy", proxy.URL().c_str(), 1);
  auto r = protocol::PostCommand({server.URL(), "s", "ga", "", kReal}, "ga", {"list", "a/b", {}});
  ASSERT_FALSE(r.Error) << r.Error->Message();
  EXPECT_EQ(r.Status, 200);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_NE(server.Requests()[0].find("tinyproxy"), std::string::npos) << server.Requests()[0];
  EXPECT_NE(proxy.Log().find("/command/"), std::string::npos) << proxy.Log();

  ::setenv("no_proxy", "127.0.0.1", 1);
  r = protocol::PostCommand({server.URL(), "s", "ga", "", kReal}, "ga", {"list", "a/b", {}});
  ASSERT_FALSE(r.Error) << r.Error->Message();
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].find("tinyproxy"), std::string::npos) << server.Requests()[1];
}

}  // namespace
}  // namespace zorv::e2e
