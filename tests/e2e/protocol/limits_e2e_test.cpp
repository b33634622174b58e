// Servers that answer without end, never or ever so slowly, over real
// loopback HTTP(S): every request ends with an error that names the limit,
// never an exhausted memory or a hang.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "protocol/curl_transport.h"
#include "protocol/http_client.h"
#include "protocol/protocol.h"
#include "raw_server.h"

namespace zorv::e2e {
namespace {

using namespace std::chrono_literals;

const std::string kOkHead = "HTTP/1.1 200 OK\r\nX-TAZU-Backend-Status: 200\r\n";
const std::string kTooLarge = "The answer of the CLI server is larger than the limit of 256 MiB.";
const std::string kTooSlow =
    "The CLI server answered too slowly: less than 64 bytes a second for 1 seconds.";

bool sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Waits until the test ends (or the client goes away).
void waitForStop(const std::atomic<bool>& stop) {
  while (!stop) std::this_thread::sleep_for(20ms);
}

// Sends the text a byte at a time, one a second.
void trickle(int fd, const std::atomic<bool>& stop, const std::string& text) {
  for (char c : text) {
    if (stop || !sendAll(fd, std::string(1, c))) return;
    for (int i = 0; i < 50 && !stop; ++i) std::this_thread::sleep_for(20ms);
  }
}

// size zero bytes, gzip-compressed: about a thousandth of that on the wire.
std::string gzipOfZeros(size_t size) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  const std::string block(size_t{1} << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  for (size_t done = 0; done < size; done += block.size()) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    z.avail_in = static_cast<uInt>(block.size());
    const int flush = done + block.size() >= size ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

class LimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      ::unsetenv(v);
    }
  }
  void shortTimeouts() {
    limits_.ConnectSeconds = 1;
    limits_.IdleSeconds = 1;
    curl_ = std::make_unique<protocol::CurlTransport>(limits_);
  }
  // libcurl with the test's limits and the steady clock.
  protocol::Connection connection() { return {*curl_, protocol::RealConnection().clock}; }

  protocol::CommandExecutionResponse post(const std::string& url) {
    return protocol::PostCommand({url, "session", "ga", "", connection()}, "ga",
                                 {"list", "accounts/subaccount", {}});
  }

  protocol::Limits limits_;
  std::unique_ptr<protocol::CurlTransport> curl_ = std::make_unique<protocol::CurlTransport>();
};

TEST_F(LimitsTest, EndlessOrExplodingBodiesEndAtTheLimit) {
  const std::string bomb = gzipOfZeros(size_t{320} << 20);
  struct Case {
    std::string name;
    RawServer::Writer writer;
  } cases[] = {
      {"endless chunked body",
       [](int fd, const std::atomic<bool>& stop) {
         if (!sendAll(fd, kOkHead + "Transfer-Encoding: chunked\r\n\r\n")) return;
         const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
         while (!stop && sendAll(fd, chunk)) {
         }
       }},
      {"gzip bomb",
       [&bomb](int fd, const std::atomic<bool>&) {
         sendAll(fd, kOkHead + "Content-Encoding: gzip\r\nContent-Length: " +
                         std::to_string(bomb.size()) + "\r\n\r\n" + bomb);
       }},
      {"announced length over the limit",
       [](int fd, const std::atomic<bool>& stop) {
         sendAll(fd, kOkHead + "Content-Length: 999999999999\r\n\r\nxx");
         waitForStop(stop);
       }},
  };
  for (auto& c : cases) {
    RawServer server(c.writer);
    const auto r = post(server.URL());
    ASSERT_TRUE(r.Error) << c.name;
    EXPECT_EQ(r.Error->Message(),
              "Unexpected error while reading server response (" + kTooLarge + ")")
        << c.name;
    EXPECT_TRUE(r.Error->WithCorrelationID()) << c.name;
    EXPECT_EQ(r.Body, "") << c.name;
  }
}

TEST_F(LimitsTest, TheCatalogueDownloadNamesTheLimitToo) {
  RawServer server([](int fd, const std::atomic<bool>& stop) {
    if (!sendAll(fd, kOkHead + "Transfer-Encoding: chunked\r\n\r\n")) return;
    const std::string chunk = "10000\r\n" + std::string(0x10000, '{') + "\r\n";
    while (!stop && sendAll(fd, chunk)) {
    }
  });
  const auto r = protocol::FetchCommandMetadata(connection(), server.URL(), "");
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->Message(), "Error reading metadata response body\n" + kTooLarge);
  EXPECT_TRUE(r.Error->WithCorrelationID());
  EXPECT_EQ(r.Metadata, "");
}

TEST_F(LimitsTest, AHeadAnswerMayAnnounceAnyLength) {
  RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n");
  const auto r = protocol::CheckCertificate(connection(), server.URL());
  EXPECT_FALSE(r.Error) << r.Error->Message();
}

TEST_F(LimitsTest, SilentOrTricklingServersTimeOut) {
  shortTimeouts();
  struct Case {
    std::string name;
    RawServer::Writer writer;
    std::string message;
  } cases[] = {
      {"never answers", [](int, const std::atomic<bool>& stop) { waitForStop(stop); },
       "Error while sending command to server\n" + kTooSlow},
      {"head a byte a second",
       [](int fd, const std::atomic<bool>& stop) { trickle(fd, stop, kOkHead + "\r\n"); },
       "Error while sending command to server\n" + kTooSlow},
      {"body a byte a second",
       [](int fd, const std::atomic<bool>& stop) {
         if (sendAll(fd, kOkHead + "Content-Length: 10\r\n\r\n")) trickle(fd, stop, "0123456789");
       },
       "Unexpected error while reading server response (" + kTooSlow + ")"},
  };
  for (auto& c : cases) {
    RawServer server(c.writer);
    const auto start = std::chrono::steady_clock::now();
    const auto r = post(server.URL());
    ASSERT_TRUE(r.Error) << c.name;
    EXPECT_EQ(r.Error->Message(), c.message) << c.name;
    EXPECT_TRUE(r.Error->WithCorrelationID()) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << c.name;
  }
}

TEST_F(LimitsTest, AHandshakeThatNeverEndsIsAConnectTimeout) {
  shortTimeouts();
  RawServer server([](int, const std::atomic<bool>& stop) { waitForStop(stop); });
  const auto r = protocol::CheckCertificate(connection(),
                                            "https://127.0.0.1:" + std::to_string(server.Port()));
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->Message(),
            "Error connecting to server: No connection to the CLI server within 1 seconds.");
  EXPECT_TRUE(r.Error->WithCorrelationID());
}

TEST_F(LimitsTest, TheSingleSignOnRequestMayStayQuiet) {
  shortTimeouts();
  RawServer server([](int fd, const std::atomic<bool>& stop) {
    for (int i = 0; i < 125 && !stop; ++i) std::this_thread::sleep_for(20ms);
    const std::string body = R"({"Mail":"m@example.com","Issuer":"idp"})";
    sendAll(fd, "HTTP/1.1 200 OK\r\nX-TAZU-SessionId: s-1\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
  });
  const auto r =
      protocol::ExecuteBrowserLogin(connection(), server.URL(), std::string(36, 'a'), {""});
  ASSERT_FALSE(r.Error) << r.Error->Message();
  EXPECT_EQ(r.SessionID, "s-1");
  EXPECT_EQ(r.Body.Mail, "m@example.com");
}

}  // namespace
}  // namespace zorv::e2e
