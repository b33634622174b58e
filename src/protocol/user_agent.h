#pragma once

#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

namespace zorv::protocol {

// What a user agent comment may consist of.
inline constexpr std::string_view userAgentCommentRegexp = "^[a-zA-Z0-9 ]{1,30}$";

// "zorvCLI/VERSION (OS[; COMMENT])". An empty comment is left out; one that
// does not match userAgentCommentRegexp is an error.
usererr::Result<std::string> buildUserAgent(std::string_view version, std::string_view osInfo,
                                            std::string_view comment);

// The user agent of this process, worked out on first use from the client
// version, the operating system and ZORV_CLI_USERAGENT_COMMENT. An invalid
// comment stops the process at once (before anything is sent): the message
// goes to the error stream and the exit code is 1.
const std::string& userAgent();

}  // namespace zorv::protocol
