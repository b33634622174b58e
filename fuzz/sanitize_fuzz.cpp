// The sanitiser of outside text: what it returns holds nothing a terminal
// would execute, applying it again changes nothing, and NeedsSanitizing says
// whether it changes a text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "support/terminal/sanitize.h"
#include "support/text/utf8.h"

namespace {

bool isBidiControl(char32_t cp) {
  return cp == 0x061c || cp == 0x200e || cp == 0x200f || (cp >= 0x202a && cp <= 0x202e) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// Whether a terminal would only show the text: no control character but line
// feed, tab and a carriage return before a line feed; no C1 or bidirectional
// control; no byte 0x80 to 0x9F outside a character.
bool onlyShown(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t n = zorv::text::DecodeUtf8(text, i, cp);
    if (n == 0) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x80 && byte <= 0x9f) return false;
      ++i;
      continue;
    }
    if (cp < 0x20 && cp != '\n' && cp != '\t') {
      if (!(cp == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) return false;
    }
    if (cp == 0x7f || (cp >= 0x80 && cp <= 0x9f) || isBidiControl(cp)) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorv;
  const std::string_view text = fuzz::AsText(data, size);
  const std::string safe = terminal::SanitizeText(text);
  ZORV_FUZZ_CHECK(onlyShown(safe));
  ZORV_FUZZ_CHECK(terminal::SanitizeText(safe) == safe);
  ZORV_FUZZ_CHECK(terminal::NeedsSanitizing(text) == (safe != text));
  return 0;
}
