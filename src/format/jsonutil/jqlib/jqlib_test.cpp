#include "format/jsonutil/jqlib/jqlib.h"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <jv.h>
}

namespace zorv::format::jsonutil {
namespace {

TEST(JqLibraryTest, LoadedOnFirstUseAndAMissingLibraryIsNamed) {
  EXPECT_FALSE(JqLibraryLoaded());
  const jv v = jv_string("loaded");
  EXPECT_TRUE(JqLibraryLoaded());
  EXPECT_STREQ(jv_string_value(v), "loaded");
  jv_free(v);

  EXPECT_EQ(JqLibraryError(kJqLibrary), "");
  const std::string missing = JqLibraryError("libjq-absent.so.9");
  EXPECT_NE(missing.find("libjq-absent.so.9"), std::string::npos) << missing;
}

}  // namespace
}  // namespace zorv::format::jsonutil
