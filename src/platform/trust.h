#pragma once

// Where TLS trust comes from when the user names no CA file or folder
// (SSL_CERT_FILE, SSL_CERT_DIR).
namespace zorv::platform {

struct DefaultTrust {
  // The hashed folder of trusted certificates; null for none.
  const char* certificateFolder = nullptr;
  // Whether the system's own certificate store is to be used (Windows: the
  // TLS library does not read it by itself).
  bool systemStore = false;
};

DefaultTrust SystemTrust();

}  // namespace zorv::platform
