#include "protocol/osspecifics/browser.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorv::osspecifics {
namespace {

#ifndef _WIN32
// POSIX only: $BROWSER and xdg-open, shell scripts as browsers, waitpid and
// the system's text for a missing program.
using Commands = std::vector<std::vector<std::string>>;

TEST(BrowserCommandsTest, BrowserVariableForms) {
  const std::string url = "https://cli.example.com/login/v1/browser/id";
  struct Case {
    const char* variable;
    Commands expected;
  } cases[] = {
      {nullptr, {{"xdg-open", url}}},
      {"", {{"xdg-open", url}}},
      {"firefox", {{"firefox", url}, {"xdg-open", url}}},
      {"firefox --new-tab:lynx", {{"firefox", "--new-tab", url}, {"lynx", url}, {"xdg-open", url}}},
      {"open-url --target=%s --done 100%%",
       {{"open-url", "--target=" + url, "--done", "100%"}, {"xdg-open", url}}},
      {"::w3m::", {{"w3m", url}, {"xdg-open", url}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrowserCommands(url, c.variable), c.expected) << (c.variable ? c.variable : "null");
  }
}

class BrowserScript : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zorv-browser-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    script_ = (dir_ / "browser").string();
    std::ofstream(script_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                           << (dir_ / "args").string() << "\"\n";
    ::chmod(script_.c_str(), 0755);
  }
  void TearDown() override {
    ::unsetenv("BROWSER");
    std::filesystem::remove_all(dir_);
  }
  std::string recordedArgs() const {
    std::ifstream in(dir_ / "args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
  std::string script_;
};

TEST_F(BrowserScript, AddressReachesTheProgramVerbatimWithoutAShell) {
  const std::string marker = (dir_ / "injected").string();
  const std::string url = "https://h/x?a=1&b=$(touch " + marker + ")`touch " + marker + "`;|' \"";
  auto pid = StartDetached({script_, url});
  ASSERT_TRUE(pid) << pid.error().Message();
  int status = 0;
  ASSERT_EQ(::waitpid(static_cast<pid_t>(*pid), &status, 0), *pid);
  EXPECT_EQ(recordedArgs(), url + "\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(BrowserScript, TheBrowserInheritsNoDescriptorAboveTheStandardStreams) {
  // A socket pair without close-on-exec, as a library might leave one.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int high = ::fcntl(pair[0], F_DUPFD, 100);
  ASSERT_GE(high, 100);
  const std::string list = (dir_ / "fds").string();
  std::ofstream(script_) << "#!/bin/sh\nls /proc/self/fd > \"" << list << "\"\n";
  auto pid = StartDetached({script_, "https://h"});
  ::close(pair[0]);
  ::close(pair[1]);
  ::close(high);
  ASSERT_TRUE(pid) << pid.error().Message();
  int status = 0;
  ASSERT_EQ(::waitpid(static_cast<pid_t>(*pid), &status, 0), *pid);
  std::ifstream in(list);
  std::vector<int> fds;
  for (int fd = 0; in >> fd;) fds.push_back(fd);
  std::sort(fds.begin(), fds.end());
  // ls itself opens the folder it lists, as the lowest free descriptor.
  EXPECT_EQ(fds, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(BrowserScript, OpenInUserAgentUsesBrowserVariable) {
  ::setenv("BROWSER", ("/nonexistent/browser:" + script_ + " --flag").c_str(), 1);
  ASSERT_FALSE(OpenInUserAgent("https://cli.example.com/feedback"));
  int status = 0;
  ASSERT_GT(::waitpid(-1, &status, 0), 0);
  EXPECT_EQ(recordedArgs(), "--flag\nhttps://cli.example.com/feedback\n");
}

TEST(StartDetachedTest, MissingProgramIsAnError) {
  auto pid = StartDetached({"/nonexistent/zorv-no-such-browser", "https://h"});
  ASSERT_FALSE(pid);
  EXPECT_NE(pid.error().Message().find("No such file or directory"), std::string::npos);
}

#endif

TEST(OpenInUserAgentTest, ReplaceableOpener) {
  std::string opened;
  SetOpenInUserAgent([&](const std::string& url) -> usererr::MaybeError {
    opened = url;
    return usererr::Error::Technical("no display");
  });
  auto err = OpenInUserAgent("https://h/p");
  SetOpenInUserAgent(nullptr);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->Message(), "no display");
  EXPECT_EQ(opened, "https://h/p");
}

}  // namespace
}  // namespace zorv::osspecifics
