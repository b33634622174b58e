#pragma once

#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

namespace zorv::protocol {

// What a user agent comment may consist of.
inline constexpr std::string_view userAgentCommentRegexp = "^[a-zA-Z0-9 ]{1,30}$";

// "zorvCLI/VERSION (OS[; COMMENT])". An empty comment is left out; one that
// does not match userAgentCommentRegexp is an error.
usererr::Result<std::string> BuildUserAgent(std::string_view version, std::string_view osInfo,
                                            std::string_view comment);

// The user agent of this process, worked out on first use from the client
// version, the operating system and ZORV_CLI_USERAGENT_COMMENT. An invalid
// comment is a user error (exit code 1) that ends the exchange before
// anything is sent; it is returned to the caller like any other, so the run
// ends with it through the run result.
const usererr::Result<std::string>& UserAgent();

// The error every request of this run ends with before it is sent (an
// invalid user agent comment), or none. For callers that would otherwise
// take a failed request for an unreachable server and carry on without it.
usererr::MaybeError CheckUserAgent();

}  // namespace zorv::protocol
