#include "support/correlationid/correlationid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zorv::correlationid {
namespace {

// 8-4-4-4-12 lower-case hex digits, version nibble 4, RFC 4122 variant 10xx.
bool canonicalVersion4(const std::string& id) {
  const std::string form = "hhhhhhhh-hhhh-4hhh-Vhhh-hhhhhhhhhhhh";
  if (id.size() != form.size()) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    const bool ok = form[i] == 'h'   ? hex
                    : form[i] == 'V' ? (c == '8' || c == '9' || c == 'a' || c == 'b')
                                     : c == form[i];
    if (!ok) return false;
  }
  return true;
}

TEST(CorrelationID, CanonicalVersion4Form) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string id = NewUUIDv4();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(canonicalVersion4(id)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 64u) << "fresh IDs differ";
}

TEST(CorrelationID, FixedForTheRun) {
  const std::string& first = CorrelationID();
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(&CorrelationID(), &first);
  EXPECT_EQ(CorrelationID(), first);
}

}  // namespace
}  // namespace zorv::correlationid
