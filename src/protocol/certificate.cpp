#include "protocol/certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "protocol/frame.h"
#include "protocol/http_client.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::protocol {
namespace {

std::string rfc2253(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio == nullptr) return "";
  X509_NAME_print_ex(bio, X509_get_subject_name(cert), 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  std::string out(data, len > 0 ? static_cast<size_t>(len) : 0);
  BIO_free(bio);
  return out;
}

}  // namespace

std::optional<Certificate> Certificate::FromDER(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (cert == nullptr) return std::nullopt;
  Certificate c;
  c.der_ = der;
  c.subject_ = rfc2253(cert);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(cert, EVP_sha256(), digest, &length) == 1) {
    c.sha256_.assign(reinterpret_cast<char*>(digest), length);
  }
  X509_free(cert);
  return c;
}

std::string Certificate::SHA256Hex() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : sha256_) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xf]);
  }
  return out;
}

CertificateCheckResponse CheckCertificate(const std::string& serverURL) {
  CertificateCheckResponse result;
  auto request = newRequest("HEAD", serverURL);
  if (!request) {
    result.Error = usererr::NewErrorBuilder()
                       .OutputLine(localize::ProtocolErrorCreatingCertificateCheckRequest)
                       .Cause(request.error())
                       .Error();
    return result;
  }
  request->WantCertificate = true;
  logger::Logf(localize::LogGetServercertificateFrom, serverURL);
  auto response = addCorrelationIDAndUserAgentAndSubmit(*request);
  if (!response) {
    result.Error =
        usererr::NewError(localize::ProtocolErrorConnectServer, response.error().Message());
    return result;
  }
  if (response->StatusCode != 200) {
    logger::Logf(localize::LogStatusCodeConnectServer, response->StatusCode);
    result.Error = usererr::NewError(localize::ProtocolErrorWrongStatusCodeConnectServer);
  }
  if (!response->CertificateDER.empty()) {
    result.Certificate = Certificate::FromDER(response->CertificateDER);
  }
  return result;
}

}  // namespace zorv::protocol
