#pragma once

#include <string>
#include <string_view>

#include "support/usererr/usererr.h"

// A URL reference read by the generic URI syntax, the way the server URL
// typed at the login is understood.
namespace zorv::login {

struct UrlReference {
  std::string Scheme;  // lower-cased; empty for a reference without scheme
  // What follows "scheme:" when it does not begin with "/" (such as the
  // "8443" of "localhost:8443"); empty otherwise.
  std::string Opaque;
  std::string UserInfo;
  std::string Host;  // the authority's host, an IPv6 literal without brackets
  std::string Port;  // the authority's port; empty when there is none
  std::string Path;
  std::string RawQuery;
  std::string Fragment;
};

// Parses the text; the error's text says what is wrong with it.
usererr::Result<UrlReference> ParseURLReference(std::string_view text);

}  // namespace zorv::login
