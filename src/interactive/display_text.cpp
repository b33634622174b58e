#include "interactive/display_text.h"

#include "support/terminal/sanitize.h"

namespace zorv::interactive {

std::string DisplayText(std::string_view text) {
  const std::string sanitized = terminal::SanitizeText(text);
  std::string out;
  out.reserve(sanitized.size());
  for (const char c : sanitized) {
    if (c == '\n') {
      out += "\\u000a";
    } else if (c == '\t') {
      out += "\\u0009";
    } else if (c == '\r') {
      out += "\\u000d";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void AppendDisplayText(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e) {
      out += DisplayText(text);
      return;
    }
  }
  out.append(text);
}

}  // namespace zorv::interactive
