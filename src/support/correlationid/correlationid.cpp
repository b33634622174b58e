#include "support/correlationid/correlationid.h"

#include <cstdio>
#include <cstdlib>

#include "platform/random.h"

namespace zorv::correlationid {

std::string NewUUIDv4() {
  unsigned char b[16];
  if (!platform::FillRandom(b, sizeof b)) {
    std::fputs("internal error: the random source failed\n", stderr);
    std::abort();
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0xf]);
  }
  return out;
}

const std::string& CorrelationID() {
  static const std::string id = NewUUIDv4();
  return id;
}

}  // namespace zorv::correlationid
