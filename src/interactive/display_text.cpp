#include "interactive/display_text.h"

#include <utf8proc.h>

namespace zorv::interactive {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool steersTerminal(utf8proc_int32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return true;
  // Marks, embeddings, overrides and isolates of the bidirectional algorithm.
  if (c == 0x061C || c == 0x200E || c == 0x200F) return true;
  if (c >= 0x202A && c <= 0x202E) return true;
  return c >= 0x2066 && c <= 0x2069;
}

}  // namespace

std::string DisplayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                         static_cast<utf8proc_ssize_t>(text.size() - i), &c);
    if (n <= 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (steersTerminal(c)) {
      out += kReplacement;
    } else {
      out.append(text.substr(i, static_cast<size_t>(n)));
    }
    i += static_cast<size_t>(n);
  }
  return out;
}

}  // namespace zorv::interactive
