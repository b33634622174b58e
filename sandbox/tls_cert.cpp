#include "tls_cert.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zorv::sandbox {

namespace {

std::string opensslError(const char* what) {
  char buf[256] = {0};
  ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
  return std::string(what) + ": " + buf;
}

bool addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  const OpenSslOwned<X509_EXTENSION, X509_EXTENSION_free> ext(
      X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext != nullptr && X509_add_ext(cert, ext.get(), -1) == 1;
}

bool setRandomSerial(X509* cert) {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
  bytes[0] &= 0x7f;  // a positive serial number
  const OpenSslOwned<BIGNUM, BN_free> bn(BN_bin2bn(bytes, sizeof bytes, nullptr));
  return bn != nullptr && BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) != nullptr;
}

bool fillCertificate(X509* cert, EVP_PKEY* key) {
  if (X509_set_version(cert, 2) != 1 || !setRandomSerial(cert)) return false;
  // An hour of slack for clocks that are a little behind.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
  if (X509_set_pubkey(cert, key) != 1) return false;
  X509_NAME* name = X509_get_subject_name(cert);
  const auto* org = reinterpret_cast<const unsigned char*>("zorv sandbox");
  const auto* cn = reinterpret_cast<const unsigned char*>("localhost");
  if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, org, -1, -1, 0) != 1) return false;
  if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, cn, -1, -1, 0) != 1) return false;
  if (X509_set_issuer_name(cert, name) != 1) return false;
  return addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
         addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
         addExtension(cert, NID_ext_key_usage, "serverAuth") &&
         addExtension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
         addExtension(cert, NID_subject_key_identifier, "hash") &&
         X509_sign(cert, key, EVP_sha256()) > 0;
}

std::string toPem(X509* cert) {
  const OpenSslOwned<BIO, BIO_free> bio(BIO_new(BIO_s_mem()));
  if (bio == nullptr) return "";
  std::string pem;
  if (PEM_write_bio_X509(bio.get(), cert) == 1) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    pem.assign(data, static_cast<size_t>(n));
  }
  return pem;
}

}  // namespace

Expected<std::shared_ptr<Certificate>> Certificate::Create() {
  std::shared_ptr<Certificate> c(new Certificate());
  // An EC key is made in well under a millisecond, an RSA key takes far longer.
  c->key_.reset(EVP_EC_gen("P-256"));
  if (c->key_ == nullptr) return Expected<std::shared_ptr<Certificate>>::Fail(opensslError("key"));
  c->cert_.reset(X509_new());
  if (c->cert_ == nullptr || !fillCertificate(c->cert_.get(), c->key_.get())) {
    return Expected<std::shared_ptr<Certificate>>::Fail(opensslError("certificate"));
  }
  c->pem_ = toPem(c->cert_.get());
  if (c->pem_.empty()) return Expected<std::shared_ptr<Certificate>>::Fail(opensslError("PEM"));
  return c;
}

Expected<bool> WriteFileAtomically(const std::string& path, const std::string& content) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (!out) return Expected<bool>::Fail("cannot write " + tmp);
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) return Expected<bool>::Fail("cannot write " + path + ": " + ec.message());
  return true;
}

}  // namespace zorv::sandbox
