#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "client_state.h"
#include "harness.h"

namespace zorv::e2e::clientcommands {
namespace {

// Waits for a file that a detached program writes; its content, or empty
// when it did not appear within a generous limit.
std::string awaitFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (FileExists(path)) {
      const std::string content = ReadFile(path);
      if (!content.empty() && content.back() == '\n') return content;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

TEST(FeedbackE2E, OpensTheSurveyPageOfTheConfiguredServerForThisClientVersion) {
  ZORV_SKIP_UNLESS_DISPATCHED({"version"});
  Sandbox sandbox;
  ASSERT_TRUE(sandbox.Started()) << sandbox.Banner();
  TempHome home;
  const std::string browser = home.Path() + "/record-browser";
  const std::string recorded = home.Path() + "/opened";
  WriteFile(browser, "#!/bin/sh\nprintf '%s\\n' \"$*\" > '" + recorded + "'\n");
  MakeExecutable(browser);

  const RunOutput r =
      RunZorv(home, {"feedback"}, {{"ZORV_DEFAULTSERVER", sandbox.URL()}, {"BROWSER", browser}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Opening feedback survey in browser at: " + sandbox.URL() + "/feedback\n");

  const std::string address = sandbox.URL() + "/feedback/" + VersionSegment();
  EXPECT_EQ(awaitFile(recorded), address + "\n");
  // The address is the server's survey page.
  EXPECT_EQ(HttpRequest("GET", address).status, 200);
}

TEST(FeedbackE2E, WithoutBrowserTellsTheUserToOpenThePageByHand) {
  ZORV_SKIP_UNLESS_DISPATCHED({"version"});
  TempHome home;
  const std::string emptyPath = home.Path() + "/no-programs";
  std::filesystem::create_directories(emptyPath);
  const RunOutput r = RunZorv(home, {"feedback"},
                              {{"ZORV_DEFAULTSERVER", "https://cli.feedback.example"},
                               {"BROWSER", home.Path() + "/no-such-browser"},
                               {"PATH", emptyPath}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
            "Opening feedback survey in browser at: https://cli.feedback.example/feedback\n\n");
  EXPECT_NE(r.err.find("Could not open browser. Please try to open the web page manually."),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace zorv::e2e::clientcommands
