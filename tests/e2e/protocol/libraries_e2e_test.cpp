// The real binary loads libcurl (and with it the TLS stack) only when it
// talks to the server: local commands never pay for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace zorv::e2e {
namespace {

// Whether the dynamic loader was asked for libcurl during the run.
bool loadsCurl(const RunOutput& run) {
  return run.err.find("file=libcurl.so.4") != std::string::npos;
}

TEST(LibrariesE2E, LibcurlOnlyWhenARequestIsSent) {
  Sandbox::Options options;
  options.tls = true;
  Sandbox sandbox(options);
  ASSERT_TRUE(sandbox.Started()) << sandbox.Banner();
  TempHome home;
  const std::map<std::string, std::string> trust = {{"SSL_CERT_FILE", sandbox.CAFile()}};
  const RunOutput login = RunZorv(home,
                                  {"login", "--url", sandbox.URL(), "--user", "alice", "--password",
                                   "Sandbox-Alice-1", "--subdomain", "ostrel-demo"},
                                  trust);
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;

  auto traced = trust;
  traced["LD_DEBUG"] = "files";
  struct Case {
    std::vector<std::string> args;
    bool curl;
  } cases[] = {
      {{"--version"}, false},
      {{"list", "config"}, false},
      {{"list", "accounts/subaccount"}, true},
  };
  for (const auto& c : cases) {
    const RunOutput run = RunZorv(home, c.args, traced);
    EXPECT_EQ(run.exitCode, 0) << c.args[0] << ": " << run.err.substr(0, 2000);
    EXPECT_EQ(loadsCurl(run), c.curl) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
  }
}

}  // namespace
}  // namespace zorv::e2e
