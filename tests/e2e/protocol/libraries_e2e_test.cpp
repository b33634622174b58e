// The real binary loads libcurl (and with it the TLS stack) only when it
// talks to the server, libjq only when it reads an answer, and libsecret only
// when it needs the session: local commands and TAB never pay for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace zorv::e2e {
namespace {

// Whether the dynamic loader was asked for the library during the run.
bool loads(const RunOutput& run, const std::string& library) {
  return run.err.find("file=" + library) != std::string::npos;
}

TEST(LibrariesE2E, EachLibraryOnlyWhenTheRunUsesIt) {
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
  // A bus address, so that a run that needs the session does try the
  // credential store (and, finding no bus there, uses the session file).
  traced["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + home.Path() + "/no-bus";
  struct Case {
    std::vector<std::string> args;
    bool curl, jq, secret;
  } cases[] = {
      {{"--version"}, false, false, false},
      {{"list", "config"}, false, false, false},
      {{"set", "config", "--format", "text"}, false, false, false},
      {{"--autocomplete=ac:1:bash:li"}, false, false, false},
      {{"list", "accounts/subaccount"}, true, true, true},
  };
  for (const auto& c : cases) {
    const RunOutput run = RunZorv(home, c.args, traced);
    const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err.substr(0, 2000);
    EXPECT_EQ(loads(run, "libcurl.so.4"), c.curl) << what;
    EXPECT_EQ(loads(run, "libjq.so.1"), c.jq) << what;
    EXPECT_EQ(loads(run, "libsecret-1.so.0"), c.secret) << what;
  }
}

}  // namespace
}  // namespace zorv::e2e
