// TLS against the sandbox's generated certificate: the certificate check
// shows what openssl sees, unverifiable peers are refused, and a proxy
// tunnels HTTPS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "protocol/http_client.h"
#include "protocol/protocol.h"
#include "sandbox_fixture.h"
#include "support/client/version.h"
#include "tinyproxy.h"

namespace zorv::e2e {
namespace {

// The connection of a real run: libcurl and the steady clock.
const protocol::Connection kReal = protocol::RealConnection();

// The value after the first "=" of openssl's one-line output, trimmed.
std::string afterEquals(const std::string& line) {
  std::string v = line.substr(line.find('=') + 1);
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v;
}

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                          "no_proxy", "NO_PROXY"}) {
      ::unsetenv(v);
    }
    ASSERT_TRUE(server.Started()) << server.StartError();
    ::setenv("SSL_CERT_FILE", server.CAFile().c_str(), 1);
  }
  void TearDown() override {
    for (const char* v : {"SSL_CERT_FILE", "CURL_CA_BUNDLE", "https_proxy"}) ::unsetenv(v);
  }
  // The server's certificate as openssl receives it (PEM).
  std::string peerCertificatePEM() {
    const std::string chain =
        RunCapture({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(server.Port()),
                    "-servername", "localhost"});
    const size_t begin = chain.find("-----BEGIN CERTIFICATE-----");
    const std::string endMarker = "-----END CERTIFICATE-----";
    const size_t end = chain.find(endMarker, begin);
    if (begin == std::string::npos || end == std::string::npos) return "";
    return chain.substr(begin, end + endMarker.size() - begin) + "\n";
  }
  SandboxServer server{true};
};

TEST_F(TlsTest, CertificateSubjectAndFingerprintMatchOpenSSL) {
  const std::string pem = peerCertificatePEM();
  ASSERT_FALSE(pem.empty());
  std::string fingerprint =
      afterEquals(RunCapture({"openssl", "x509", "-noout", "-fingerprint", "-sha256"}, pem));
  fingerprint.erase(std::remove(fingerprint.begin(), fingerprint.end(), ':'), fingerprint.end());
  std::transform(fingerprint.begin(), fingerprint.end(), fingerprint.begin(), ::tolower);
  const std::string subject = afterEquals(
      RunCapture({"openssl", "x509", "-noout", "-subject", "-nameopt", "RFC2253"}, pem));
  ASSERT_EQ(fingerprint.size(), 64u);
  ASSERT_NE(subject.find("CN="), std::string::npos) << subject;

  const auto check = protocol::CheckCertificate(kReal, server.URL());
  ASSERT_FALSE(check.Error) << check.Error->Message();
  ASSERT_TRUE(check.Certificate);
  EXPECT_EQ(check.Certificate->SHA256Hex(), fingerprint);
  EXPECT_EQ(check.Certificate->Subject(), subject);

  // Once more, after other requests have left a connection open: the check
  // still gets the certificate.
  ASSERT_FALSE(protocol::FetchCommandMetadata(kReal, server.URL(), "").Error);
  const auto again = protocol::CheckCertificate(kReal, server.URL());
  ASSERT_TRUE(again.Certificate);
  EXPECT_EQ(again.Certificate->SHA256Hex(), fingerprint);

  server.Fault(R"({"method":"HEAD","status":404})");
  const auto wrong = protocol::CheckCertificate(kReal, server.URL());
  ASSERT_TRUE(wrong.Error);
  EXPECT_EQ(wrong.Error->Message(),
            "Unexpected response received from server. Please check your login URL.");
  ASSERT_TRUE(wrong.Certificate);
  EXPECT_EQ(wrong.Certificate->SHA256Hex(), fingerprint);
}

TEST_F(TlsTest, BundleFromEitherVariable) {
  ::unsetenv("SSL_CERT_FILE");
  ::setenv("CURL_CA_BUNDLE", server.CAFile().c_str(), 1);
  const auto check = protocol::CheckCertificate(kReal, server.URL());
  EXPECT_FALSE(check.Error) << check.Error->Message();
  EXPECT_TRUE(check.Certificate);
}

TEST_F(TlsTest, UnverifiableCertificateIsRefused) {
  ::unsetenv("SSL_CERT_FILE");
  const auto check = protocol::CheckCertificate(kReal, server.URL());
  ASSERT_TRUE(check.Error);
  EXPECT_EQ(check.Error->Message().rfind("Error connecting to server: SSL certificate problem", 0),
            0u)
      << check.Error->Message();
  EXPECT_FALSE(check.Certificate);

  const auto command = protocol::PostCommand({server.URL(), "s", "ga", "", kReal}, "ga",
                                             {"list", "accounts/available-region", {}});
  ASSERT_TRUE(command.Error);
  EXPECT_EQ(command.Error->Message(), "Error while sending command to server");
  const auto metadata = protocol::FetchCommandMetadata(kReal, server.URL(), "");
  ASSERT_TRUE(metadata.Error);
  EXPECT_EQ(metadata.Error->Message(), "Error loading commands from server");
  const auto login =
      protocol::ExecuteLogin(kReal, server.URL(), {"", "alice", "Sandbox-Alice-1", ""});
  ASSERT_TRUE(login.Error);
  EXPECT_EQ(login.Error->Message(), "Could not log in to CLI server.");
  // Nothing reached the server.
  EXPECT_TRUE(server.NewRequests().empty());
}

TEST_F(TlsTest, HttpsThroughAProxy) {
  Tinyproxy proxy;
  if (!proxy.Started()) GTEST_SKIP() << "tinyproxy could not be started";
  ::setenv("https_proxy", proxy.URL().c_str(), 1);
  const auto check = protocol::CheckCertificate(kReal, server.URL());
  ASSERT_FALSE(check.Error) << check.Error->Message();
  EXPECT_TRUE(check.Certificate);
  const auto login =
      protocol::ExecuteLogin(kReal, server.URL(), {"", "alice", "Sandbox-Alice-1", ""});
  ASSERT_FALSE(login.Error) << login.Error->Message();
  EXPECT_FALSE(login.SessionID.empty());
  EXPECT_NE(proxy.Log().find("CONNECT"), std::string::npos) << proxy.Log();
  EXPECT_EQ(server.NewRequests().size(), 2u);
}

TEST_F(TlsTest, BrowserLoginWaitsForTheSignIn) {
  const auto check = protocol::ExecuteBrowserLoginCheck(kReal, server.URL(), "");
  ASSERT_FALSE(check.Error) << check.Error->Message();
  const std::string id = check.Body.LoginID;
  ASSERT_EQ(id.size(), 36u);

  protocol::LoginResponse answer;
  std::thread waiting(
      [&] { answer = protocol::ExecuteBrowserLogin(kReal, server.URL(), id, {""}); });
  // Sign in once the client waits for the answer.
  for (int i = 0; i < 400; ++i) {
    const json::Value logins = server.Control("GET", "browser-logins");
    bool waitingNow = false;
    for (const auto& l : logins.Find("logins")->Items()) {
      if (l.Find("loginID")->AsString() == id) waitingNow = l.Find("clientWaiting")->AsBool();
    }
    if (waitingNow) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  const std::string form = "user=alice&password=Sandbox-Alice-1";
  RunCapture({"curl", "-s", "--noproxy", "*", "--cacert", server.CAFile(), "-d", form,
              server.URL() + "/login/v" + client::kVersion + "/browser/" + id + "/signin"});
  waiting.join();
  ASSERT_FALSE(answer.Error) << answer.Error->Message();
  EXPECT_FALSE(answer.SessionID.empty());
  EXPECT_EQ(answer.Body.Mail, "alice@example.com");
}

}  // namespace
}  // namespace zorv::e2e
