#include "support/result/result.h"

#include <gtest/gtest.h>

#include "support/correlationid/correlationid.h"
#include "support/options/options.h"

namespace zorv::result {
namespace {

class ResultTest : public ::testing::Test {
 protected:
  void TearDown() override { options::ResetForTest(); }
};

TEST_F(ResultTest, OkCarriesOutputAndChains) {
  const RunResult plain = Ok("out").Build();
  EXPECT_EQ(plain.OutputText(), "out");
  EXPECT_EQ(plain.ErrorText(), "");
  EXPECT_EQ(plain.ServerMessage(), "");
  EXPECT_EQ(plain.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_FALSE(plain.ExitCodeRenderingHidden());

  const RunResult r =
      Ok("").WithServerMessage("a<br>b").WithErrorText("tip").HideExitCodeRendering().Build();
  EXPECT_EQ(r.ServerMessage(), "a<br>b");
  EXPECT_EQ(r.ErrorText(), "tip");
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_TRUE(r.ExitCodeRenderingHidden());
}

TEST_F(ResultTest, ErrorText) {
  const usererr::Error withCause = usererr::NewFailureBuilder()
                                       .OutputLineS("Failed.")
                                       .Cause(usererr::Error::Technical("timeout"))
                                       .Error();
  const usererr::Error withId =
      usererr::NewErrorBuilder().OutputLineS("Server problem.").ShowCorrelationID().Error();
  const usererr::Error withBoth = usererr::NewErrorBuilder()
                                      .OutputLineS("Both.")
                                      .ShowCorrelationID()
                                      .Cause(usererr::Error::Technical("why"))
                                      .Error();
  const std::string& id = correlationid::CorrelationID();

  struct Case {
    const usererr::Error& error;
    bool verbose;
    std::string want;
  };
  const Case cases[] = {
      {withCause, false, "Failed."},
      {withCause, true, "Failed. (timeout)"},
      {withId, false, "Server problem. (Correlation ID: " + id + ")"},
      {withId, true, "Server problem. (Correlation ID: " + id + ")"},
      {withBoth, true, "Both. (Correlation ID: " + id + ") (why)"},
  };
  for (const auto& c : cases) {
    options::RunOptions.Verbose = c.verbose;
    const RunResult r = Error(c.error).Build();
    EXPECT_EQ(r.ErrorText(), c.want);
    EXPECT_EQ(r.ExitCode(), c.error.ExitCode());
    EXPECT_EQ(r.OutputText(), "");
    EXPECT_EQ(r.ServerMessage(), "");
    EXPECT_FALSE(r.ExitCodeRenderingHidden());
  }
}

TEST_F(ResultTest, HelpHidesStatus) {
  const RunResult r = Help("page").Build();
  EXPECT_EQ(r.OutputText(), "page");
  EXPECT_EQ(r.ExitCode(), usererr::ExitCode::Ok);
  EXPECT_TRUE(r.ExitCodeRenderingHidden());
}

}  // namespace
}  // namespace zorv::result
