#pragma once

// The Credential Manager's calls that platform/credentials.h goes through,
// one table of them, so that a test can put calls in their place that fail
// with the codes Windows gives (a write refused for the credential's size,
// no credential set for the logon session), which Wine never does.

#include <windows.h>
// wincred.h needs windows.h before it.
#include <wincred.h>

#include "platform/credentials.h"

namespace zorv::platform {

struct CredentialCalls {
  decltype(&::CredWriteW) write = &::CredWriteW;
  decltype(&::CredReadW) read = &::CredReadW;
  decltype(&::CredDeleteW) remove = &::CredDeleteW;
  // Frees what `read` gave.
  decltype(&::CredFree) free = &::CredFree;
};

}  // namespace zorv::platform
