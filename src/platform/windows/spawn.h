#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "platform/windows/wide.h"

namespace zorv::platform::windows {

// Starts argv (UTF-8; argv[0] is the program) with the three standard
// handles given, which must be inheritable; the child inherits exactly those
// handles and no other. `flags` are CreateProcessW's creation flags.
std::error_code CreateWithStandardHandles(const std::vector<std::string>& argv, HANDLE in,
                                          HANDLE out, HANDLE err, DWORD flags,
                                          PROCESS_INFORMATION& process);

}  // namespace zorv::platform::windows
