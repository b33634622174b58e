#pragma once

#include "support/localize/localize.h"

// Messages of the protocol package that the shared catalogue does not hold
// yet; named and used like catalogue entries.
namespace zorv::protocol::messages {

inline constexpr localize::Entry ProtocolErrorUserAgentCommentInvalid{
    "ProtocolErrorUserAgentCommentInvalid",
    "User agent comment read from environment variable ZORV_CLI_USERAGENT_COMMENT should match "
    "%s"};
inline constexpr localize::Entry ProtocolErrorInvalidEntityType{"ProtocolErrorInvalidEntityType",
                                                                "Invalid value for entityType"};
inline constexpr localize::Entry ProtocolErrorInvalidHeaderValue{
    "ProtocolErrorInvalidHeaderValue", "Invalid value for header field %s"};

inline constexpr localize::Entry ProtocolErrorFieldNotText{"ProtocolErrorFieldNotText",
                                                           "Value of %s is not a text"};
inline constexpr localize::Entry ProtocolErrorBodyNotObject{"ProtocolErrorBodyNotObject",
                                                            "Response body is not an object"};

}  // namespace zorv::protocol::messages
