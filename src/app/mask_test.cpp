#include "app/mask.h"

#include <gtest/gtest.h>

namespace zorv::app {
namespace {

TEST(MaskTest, ConfidentialValuesAreReplaced) {
  struct Case {
    std::vector<std::string> in, want;
  } cases[] = {
      {{"login", "--password", "secret", "--user", "u"},
       {"login", "--password", "***", "--user", "u"}},
      {{"login", "--password=secret", "--user"}, {"login", "--password=***", "***"}},
      {{"login", "--password="}, {"login", "--password=***"}},
      {{"login", "--password"}, {"login", "--password"}},
      {{"login", "--PASSWORD", "secret"}, {"login", "--PASSWORD", "***"}},
      {{"login", "--Password=secret"}, {"login", "--Password=***"}},
      {{"login", "--jwt", "eyJ.token", "--idp", "corp"},
       {"login", "--jwt", "***", "--idp", "corp"}},
      {{"login", "--jwt=eyJ.token"}, {"login", "--jwt=***"}},
      {{"login", "--JWT=eyJ.token"}, {"login", "--JWT=***"}},
      // The flag takes no value, but a password typed after it by mistake
      // is masked all the same.
      {{"login", "--password-stdin", "secret"}, {"login", "--password-stdin", "***"}},
      {{"login", "--Password-Stdin", "--user", "u"}, {"login", "--Password-Stdin", "***", "u"}},
      {{"list", "accounts/subaccount", "--pass", "x"},
       {"list", "accounts/subaccount", "--pass", "x"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maskConfidentialParameterValues(c.in), c.want);
  }
}

}  // namespace
}  // namespace zorv::app
