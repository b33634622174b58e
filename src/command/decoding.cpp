#include "command/decoding.h"

#include "support/localize/localize.h"

namespace zorv::command {

std::string PointerToken(std::string_view name) {
  std::string token;
  token.reserve(name.size());
  for (char c : name) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

usererr::Error DecodingError(const std::vector<std::string>& path, std::string_view reason) {
  std::string detail;
  for (auto it = path.rbegin(); it != path.rend(); ++it) detail.append("/").append(*it);
  if (!detail.empty()) detail.append(": ");
  detail.append(reason);
  return usererr::NewErrorBuilder()
      .OutputLine(localize::ProtocolErrorUnmarshalMetadataJson)
      .Cause(usererr::Error::Technical(std::move(detail)))
      .Error();
}

}  // namespace zorv::command
