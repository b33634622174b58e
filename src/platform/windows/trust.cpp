#include "platform/trust.h"

namespace zorv::platform {

// OpenSSL does not read the Windows certificate store: libcurl is asked to
// (CURLSSLOPT_NATIVE_CA).
DefaultTrust SystemTrust() { return {nullptr, true}; }

}  // namespace zorv::platform
