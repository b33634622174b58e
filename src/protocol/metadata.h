#pragma once

#include <string>

#include "protocol/http_client.h"
#include "support/usererr/usererr.h"

namespace zorv::protocol {

struct CommandMetadataResponse {
  std::string Metadata;       // the body of a 200 answer, undecoded
  std::string Etag;           // 200: the "ETag" header; 304: the tag sent
  std::string ServerVersion;  // "X-TAZU-Server-Version" of any answer
  usererr::MaybeError Error;
};

// GET "/commandMetadata/" V with "If-None-Match" set to the cached entity
// tag (also when it is empty). 304 confirms the cached document.
CommandMetadataResponse FetchCommandMetadata(const Connection& connection,
                                             const std::string& serverURL, const std::string& etag);

}  // namespace zorv::protocol
