#include "protocol/user_agent.h"

#include <cstdlib>

#include "protocol/osspecifics/os_info.h"
#include "support/client/version.h"
#include "support/localize/localize.h"

namespace zorv::protocol {
namespace {

bool matchesComment(std::string_view s) {
  if (s.empty() || s.size() > 30) return false;
  for (char c : s) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

usererr::Result<std::string> BuildUserAgent(std::string_view version, std::string_view osInfo,
                                            std::string_view comment) {
  std::string agent = "zorvCLI/" + std::string(version) + " (" + std::string(osInfo);
  if (!comment.empty()) {
    if (!matchesComment(comment)) {
      return usererr::NewError(localize::ProtocolErrorUserAgentCommentInvalid,
                               userAgentCommentRegexp);
    }
    agent += "; " + std::string(comment);
  }
  agent += ")";
  return agent;
}

const usererr::Result<std::string>& UserAgent() {
  static const usererr::Result<std::string> agent = [] {
    const char* comment = std::getenv("ZORV_CLI_USERAGENT_COMMENT");
    return BuildUserAgent(client::kVersion, osspecifics::GetOSInfo(),
                          comment != nullptr ? comment : "");
  }();
  return agent;
}

usererr::MaybeError CheckUserAgent() {
  const usererr::Result<std::string>& agent = UserAgent();
  if (!agent) return agent.error();
  return std::nullopt;
}

}  // namespace zorv::protocol
