#include <gtest/gtest.h>

#include "harness.h"

namespace zorv::e2e {
namespace {

TEST(HarnessTest, RunCapturesStreamsAndExitCode) {
  TempHome home;
  const RunOutput r =
      RunProgram("/bin/sh", {"-c", "echo out; echo err >&2; read x; echo \"$x|$HOME\"; exit 3"},
                 home.Env(), std::string("typed\n"));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "out\ntyped|" + home.Path() + "\n");
  EXPECT_EQ(r.err, "err\n");
}

TEST(HarnessTest, PtySessionTypesAfterPrompt) {
  TempHome home;
  PtySession s("/bin/sh", {"-c", "printf 'Name: '; read x; echo \"got $x\"; exit 4"}, home.Env());
  ASSERT_TRUE(s.Expect("Name: "));
  s.Send("abc\r");
  EXPECT_TRUE(s.Expect("got abc"));
  EXPECT_EQ(s.Wait(), 4);
}

}  // namespace
}  // namespace zorv::e2e
