#include "protocol/certificate.h"

#include "protocol/crypto_library.h"
#include "protocol/exchange.h"
#include "protocol/frame.h"
#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::protocol {
namespace {

std::string rfc2253(const CryptoLibrary& crypto, X509* cert) {
  BIOOwner bio(crypto.BIO_new(crypto.BIO_s_mem()));
  if (!bio) return "";
  crypto.X509_NAME_print_ex(bio.get(), crypto.X509_get_subject_name(cert), 0, XN_FLAG_RFC2253);
  char* data = nullptr;
  // BIO_get_mem_data, spelled out: the macro names the function directly.
  const long len = crypto.BIO_ctrl(bio.get(), BIO_CTRL_INFO, 0, &data);
  return {data, len > 0 ? static_cast<size_t>(len) : 0};
}

}  // namespace

usererr::Result<Certificate> Certificate::FromDER(const std::string& der) {
  auto loaded = LoadCrypto();
  if (!loaded) return loaded.error();
  const CryptoLibrary& crypto = **loaded;
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  X509Owner cert(crypto.d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (!cert) {
    return usererr::Error::Technical(
        localize::Sprintf(localize::ProtocolErrorCertificateUnreadable));
  }
  Certificate c;
  c.der_ = der;
  c.subject_ = rfc2253(crypto, cert.get());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (crypto.X509_digest(cert.get(), crypto.EVP_sha256(), digest, &length) == 1) {
    c.sha256_.assign(reinterpret_cast<char*>(digest), length);
  }
  return c;
}

std::string Certificate::SHA256Hex() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : sha256_) {
    const auto b = static_cast<unsigned char>(ch);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xf]);
  }
  return out;
}

// The certificate check neither retries nor checks for a too-old client.
CertificateCheckResponse CheckCertificate(const Connection& connection,
                                          const std::string& serverURL) {
  CertificateCheckResponse result;
  auto exchanged = Exchange(
      connection, {.Method = "HEAD",
                   .URL = serverURL,
                   .WantCertificate = true,
                   .PreparingError = &localize::ProtocolErrorCreatingCertificateCheckRequest,
                   .SendingError = &localize::ProtocolErrorConnectServer,
                   .SendingErrorNamesCause = true,
                   .OnSend = [&serverURL](const Request&) {
                     logger::Logf(localize::LogGetServercertificateFrom, serverURL);
                   }});
  if (exchanged.Error) {
    result.Error = std::move(exchanged.Error);
    return result;
  }
  const Response& response = *exchanged.Answer;
  if (response.StatusCode != 200) {
    logger::Logf(localize::LogStatusCodeConnectServer, response.StatusCode);
    result.Error = usererr::NewError(localize::ProtocolErrorWrongStatusCodeConnectServer);
  }
  if (!response.CertificateDER.empty()) {
    auto certificate = Certificate::FromDER(response.CertificateDER);
    if (certificate) {
      result.Certificate = std::move(certificate).value();
    } else if (IsUserFacingFailure(certificate.error())) {
      // Without the library the certificate cannot be shown: the user must
      // not be asked to trust a server whose certificate stays unseen.
      result.Error = certificate.error();
    }
  }
  return result;
}

}  // namespace zorv::protocol
