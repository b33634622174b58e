#include "support/secrets/secrets.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zorv::secrets {
namespace {

// Every byte of the text's buffer, up to its capacity.
std::string_view wholeBuffer(const std::string& text) {
  return std::string_view(text.data(), text.capacity());
}

TEST(WipeTest, ClearsTheWholeBufferAlsoBeyondTheLength) {
  for (const std::string& secret : {std::string("short"), std::string(100, 's')}) {
    std::string text = secret;
    // Erased characters stay in the buffer until it is wiped.
    text.pop_back();
    text.pop_back();
    const char* buffer = text.data();
    const size_t capacity = text.capacity();
    Wipe(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), buffer) << "the buffer stays with the text";
    EXPECT_EQ(text.capacity(), capacity);
    EXPECT_EQ(wholeBuffer(text), std::string(capacity, '\0')) << secret.size();
  }
}

TEST(AppendWipingTest, GrowsWithoutLeavingTheOldBufferBehind) {
  std::string text;
  text.reserve(16);
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    AppendWiping(text, c);
    expected.push_back(c);
  }
  EXPECT_EQ(text, expected);
  EXPECT_GE(text.capacity(), 200u);
  const std::string more(1000, 'm');
  AppendWiping(text, more);
  EXPECT_EQ(text, expected + more);
}

// The process running this test becomes not dumpable; nothing else of the
// test binary depends on being dumpable.
TEST(KeepOutOfCoreDumpsTest, TheProcessIsNoLongerDumpable) {
  ASSERT_TRUE(KeepOutOfCoreDumps());
  EXPECT_TRUE(KeptOutOfCoreDumps());
}

}  // namespace
}  // namespace zorv::secrets
