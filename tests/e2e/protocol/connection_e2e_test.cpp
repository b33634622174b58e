// One HTTP client per run: requests share a connection, the certificate
// check opens its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "protocol/http_client.h"
#include "protocol/protocol.h"
#include "raw_server.h"

namespace zorv::e2e {
namespace {

// The connection of a real run: libcurl and the steady clock.
const protocol::Connection kReal = protocol::RealConnection();

TEST(ConnectionTest, RequestsReuseTheConnectionAndTheCertificateCheckOpensANewOne) {
  for (const char* v : {"http_proxy", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
  RawServer server(
      "HTTP/1.1 200 OK\r\nX-TAZU-Backend-Status: 200\r\nETag: \"e\"\r\nContent-Length: 2\r\n\r\n[]",
      /*keepAlive=*/true);
  const protocol::ServerContext context{server.URL(), "s", "ga", "", kReal};
  ASSERT_FALSE(protocol::PostCommand(context, "ga", {"list", "a/b", {}}).Error);
  ASSERT_FALSE(protocol::FetchCommandMetadata(kReal, server.URL(), "").Error);
  ASSERT_FALSE(protocol::PostGlobalAccountsOfUserRequest(context).Error);
  EXPECT_EQ(server.Connections(), 1);

  const auto check = protocol::CheckCertificate(kReal, server.URL());
  EXPECT_FALSE(check.Error);
  EXPECT_FALSE(check.Certificate);
  EXPECT_EQ(server.Connections(), 2);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Fields with empty values go out as empty fields, not left out.
  EXPECT_NE(requests[1].find("\r\nIf-None-Match:\r\n"), std::string::npos) << requests[1];
  EXPECT_NE(requests[2].find("\r\nX-TAZU-Subdomain:\r\n"), std::string::npos) << requests[2];
  EXPECT_EQ(requests[3].rfind("HEAD / HTTP/1.1\r\n", 0), 0u) << requests[3];
}

}  // namespace
}  // namespace zorv::e2e
