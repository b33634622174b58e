#include "protocol/certificate.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "protocol/scripted_transport.h"

namespace zorv::protocol {
namespace {

// A self-signed certificate for C=DE, O=Example Org, CN=localhost.
std::string makeCertificateDER() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("DE"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Example Org"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  unsigned char* der = nullptr;
  const int len = i2d_X509(cert, &der);
  std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(len));
  OPENSSL_free(der);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

TEST(CertificateTest, SubjectInRFC2253FormAndFingerprint) {
  auto cert = Certificate::FromDER(makeCertificateDER());
  ASSERT_TRUE(cert);
  EXPECT_EQ(cert->Subject(), "CN=localhost,O=Example Org,C=DE");
  EXPECT_EQ(cert->SHA256().size(), 32u);
  const std::string hex = cert->SHA256Hex();
  EXPECT_EQ(hex.size(), 64u);
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_FALSE(Certificate::FromDER("not a certificate"));
}

class CheckCertificateTest : public ::testing::Test {
 protected:
  Response answer(int status, bool withCertificate) {
    Response r;
    r.StatusCode = status;
    if (withCertificate) r.CertificateDER = makeCertificateDER();
    return r;
  }
  ScriptedTransport transport;
  FakeClock clock;
  const Connection connection{transport, clock};
};

TEST_F(CheckCertificateTest, Answers) {
  transport.Answer(answer(200, true));
  auto ok = CheckCertificate(connection, "https://localhost:8443");
  EXPECT_FALSE(ok.Error);
  ASSERT_TRUE(ok.Certificate);
  EXPECT_EQ(ok.Certificate->Subject(), "CN=localhost,O=Example Org,C=DE");
  const Request& sent = transport.Last();
  EXPECT_EQ(sent.Method, "HEAD");
  EXPECT_EQ(sent.URL, "https://localhost:8443");
  EXPECT_TRUE(sent.WantCertificate);
  EXPECT_TRUE(sent.Header.Has("X-CorrelationId"));
  EXPECT_TRUE(sent.Header.Has("User-Agent"));

  transport.Answer(answer(404, true));
  auto wrong = CheckCertificate(connection, "https://localhost:8443");
  ASSERT_TRUE(wrong.Error);
  EXPECT_EQ(wrong.Error->Message(),
            "Unexpected response received from server. Please check your login URL.");
  EXPECT_EQ(wrong.Error->ExitCode(), usererr::ExitCode::Error);
  EXPECT_TRUE(wrong.Certificate);

  transport.Answer(answer(200, false));
  auto plain = CheckCertificate(connection, "http://localhost:8080");
  EXPECT_FALSE(plain.Error);
  EXPECT_FALSE(plain.Certificate);
}

TEST_F(CheckCertificateTest, ConnectionFailures) {
  transport.Fail("SSL certificate problem: self-signed certificate");
  auto failed = CheckCertificate(connection, "https://localhost:8443");
  ASSERT_TRUE(failed.Error);
  EXPECT_EQ(failed.Error->Message(),
            "Error connecting to server: SSL certificate problem: self-signed certificate");
  EXPECT_FALSE(failed.Certificate);

  transport.Answer(307, {{"Location", "https://other"}});
  auto redirected = CheckCertificate(connection, "https://localhost:8443");
  ASSERT_TRUE(redirected.Error);
  EXPECT_EQ(redirected.Error->Message(), "Error connecting to server: Redirect is not supported");

  auto unparsable = CheckCertificate(connection, "https://local host");
  ASSERT_TRUE(unparsable.Error);
  EXPECT_EQ(unparsable.Error->Message(), "Error creating certificate check request");
}

}  // namespace
}  // namespace zorv::protocol
