#include <gtest/gtest.h>

#include <cstdio>

#include "wine_target.h"

// The suite needs its target before the first test: zorv.exe and a ready
// Wine prefix, or the Linux zorv. Without either it reports itself skipped
// (exit code 77) and says what to give it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  std::string why;
  std::unique_ptr<zorv::e2e::windows::Target> target =
      zorv::e2e::windows::Target::FromEnvironment(why);
  if (target == nullptr) {
    std::printf("SKIPPED: %s\n", why.c_str());
    return 77;
  }
  std::string error;
  if (!target->Prepare(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (target->UnderWine()) {
    std::printf("zorv.exe: %s\nWine prefix %s ready in %.1f s\n", target->Exe().c_str(),
                target->Prefix().c_str(), target->PrepareSeconds());
  } else {
    std::printf("The Linux zorv of this build (ZORV_WINDOWS_E2E_NATIVE=1)\n");
  }
  zorv::e2e::windows::SetTarget(target.get());
  const int result = RUN_ALL_TESTS();
  zorv::e2e::windows::SetTarget(nullptr);
  target.reset();
  return result;
}
