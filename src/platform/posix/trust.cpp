#include "platform/trust.h"

namespace zorv::platform {

DefaultTrust SystemTrust() { return {"/etc/ssl/certs", false}; }

}  // namespace zorv::platform
