#include "clientcommands/version/version.h"

#include "support/client/client.h"

namespace zorv::clientcommands {

result::RunResult runVersion() { return result::Ok(client::ProductAndVersion()).Build(); }

}  // namespace zorv::clientcommands
