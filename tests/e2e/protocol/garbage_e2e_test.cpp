// Servers that answer garbage over real loopback HTTP: every case ends with
// its message and exit code, never a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "protocol/http_client.h"
#include "protocol/protocol.h"
#include "raw_server.h"

namespace zorv::e2e {
namespace {

// The connection of a real run: libcurl and the steady clock.
const protocol::Connection kReal = protocol::RealConnection();

using protocol::CommandExecutionResponse;

void clearProxyEnvironment() {
  for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                        "no_proxy", "NO_PROXY"}) {
    ::unsetenv(v);
  }
}

std::string ok(const std::string& headers, const std::string& body) {
  return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

class GarbageTest : public ::testing::Test {
 protected:
  void SetUp() override { clearProxyEnvironment(); }
  static CommandExecutionResponse post(const std::string& url) {
    return protocol::PostCommand({url, "session", "ga", "", kReal}, "ga",
                                 {"list", "accounts/subaccount", {}});
  }
};

TEST_F(GarbageTest, CommandAnswers) {
  struct Case {
    std::string name;
    std::string reply;
    std::string message;
    usererr::ExitCode exitCode;
    std::string cause;  // part of the cause text; empty: no cause expected
  } cases[] = {
      {"dropped connection", "", "Error while sending command to server", usererr::ExitCode::Error,
       "Empty reply from server"},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n", "Error while sending command to server",
       usererr::ExitCode::Error, ""},
      {"non-numeric status", "HTTP/1.1 abc Fine\r\nContent-Length: 0\r\n\r\n",
       "Error while sending command to server", usererr::ExitCode::Error, ""},
      {"unknown status", "HTTP/1.1 799 Strange\r\nContent-Length: 0\r\n\r\n",
       "Unexpected response code 799", usererr::ExitCode::Error, ""},
      {"truncated body",
       "HTTP/1.1 200 OK\r\nX-TAZU-Backend-Status: 200\r\nContent-Length: 100\r\n\r\n{\"va",
       "Unexpected error while reading server response (transfer closed with 96 bytes remaining "
       "to read)",
       usererr::ExitCode::Error, ""},
      {"broken chunks",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\nZZ\r\nxx",
       "Unexpected error while reading server response (", usererr::ExitCode::Error, ""},
      {"broken compression",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 9\r\n\r\nnot-gzip!",
       "Unexpected error while reading server response (", usererr::ExitCode::Error, ""},
      {"huge header", ok("X-Filler: " + std::string(1024 * 1024, 'h') + "\r\n", "[]"),
       "Error while sending command to server", usererr::ExitCode::Error, ""},
      {"non-numeric backend status", ok("X-TAZU-Backend-Status: two hundred\r\n", "[]"),
       "Could not parse backend status in header", usererr::ExitCode::Error, "Invalid argument"},
      {"redirect",
       "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n",
       "Error while sending command to server", usererr::ExitCode::Error,
       "Redirect is not supported"},
  };
  for (const auto& c : cases) {
    RawServer server(c.reply);
    const auto r = post(server.URL());
    ASSERT_TRUE(r.Error) << c.name;
    EXPECT_EQ(r.Error->Message().substr(0, c.message.size()), c.message)
        << c.name << ": " << r.Error->Message();
    EXPECT_EQ(r.Error->ExitCode(), c.exitCode) << c.name;
    if (!c.cause.empty()) {
      ASSERT_NE(r.Error->Cause(), nullptr) << c.name;
      EXPECT_NE(r.Error->Cause()->Message().find(c.cause), std::string::npos)
          << c.name << ": " << r.Error->Cause()->Message();
    }
  }
}

TEST_F(GarbageTest, HugeBodyIsReadWhole) {
  const std::string body(32 * 1024 * 1024, 'x');
  RawServer server(ok("X-TAZU-Backend-Status: 200\r\n", body));
  const auto r = post(server.URL());
  ASSERT_FALSE(r.Error) << r.Error->Message();
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body.size(), body.size());
}

TEST_F(GarbageTest, TruncatedBodiesOfTheOtherEndpoints) {
  const std::string truncated = "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"Ma";
  {
    RawServer server(truncated);
    const auto r = protocol::FetchCommandMetadata(kReal, server.URL(), "");
    ASSERT_TRUE(r.Error);
    EXPECT_EQ(r.Error->Message(), "Error reading metadata response body");
    EXPECT_EQ(r.Metadata, "");
  }
  {
    RawServer server(truncated);
    const auto r = protocol::ExecuteLogin(kReal, server.URL(), {"", "u", "p", ""});
    ASSERT_TRUE(r.Error);
    EXPECT_EQ(r.Error->Message(), "Could not read login response body");
    EXPECT_EQ(r.SessionID, "");
  }
  {
    RawServer server(truncated);
    const auto r = protocol::ExecuteLoginCheck(kReal, server.URL(), "");
    ASSERT_TRUE(r.Error);
    EXPECT_EQ(r.Error->Message().rfind("Unexpected error while reading server response (", 0), 0u);
  }
}

TEST_F(GarbageTest, NothingListening) {
  const int port = FreeLoopbackPort();
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  const auto r = post(url);
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->Message(), "Error while sending command to server");
  const auto cert = protocol::CheckCertificate(kReal, url);
  ASSERT_TRUE(cert.Error);
  EXPECT_EQ(cert.Error->Message().rfind("Error connecting to server: ", 0), 0u);
  const auto logout = protocol::ExecuteLogout(kReal, "s", url);
  ASSERT_TRUE(logout.Error);
  EXPECT_EQ(logout.Error->Message(), "Could not log out from CLI server.");
}

TEST_F(GarbageTest, OnlyHttpAndHttpsAreSpoken) {
  for (const char* url : {"file:///etc", "ftp://127.0.0.1:21", "gopher://127.0.0.1"}) {
    const auto r = protocol::FetchCommandMetadata(kReal, url, "");
    ASSERT_TRUE(r.Error) << url;
    EXPECT_EQ(r.Metadata, "") << url;
  }
}

}  // namespace
}  // namespace zorv::e2e
