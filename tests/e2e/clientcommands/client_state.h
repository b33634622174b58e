#pragma once

#include <string>
#include <vector>

#include "harness.h"

// Shared steps of the client command tests: a sandbox login prepared without
// the login command, and reading the sandbox's request journal.
namespace zorv::e2e::clientcommands {

struct Login {
  std::string sessionID;
  std::string mail;
  std::string issuer;
};

// Logs the user in at the sandbox directly and stores the login in the
// home's configuration as a completed 'zorv login' leaves it: server URL
// (also trusted), user, target global account, authentication, and the
// session in the session cache file (secure store off).
Login PrepareLogin(const TempHome& home, const Sandbox& sandbox, const std::string& user,
                   const std::string& password, const std::string& subdomain,
                   const std::string& displayName);

// The session cache file of the home's default configuration.
std::string SessionFile(const TempHome& home);

struct JournalEntry {
  std::string method;
  std::string path;
  std::string sessionHeader;
  int status = 0;
};
// The requests the sandbox received so far.
std::vector<JournalEntry> Journal(const Sandbox& sandbox);

// The client version segment of server paths for this build.
std::string VersionSegment();

// Whether start-up already hands this command line to its client command or
// page: false while the dispatch still answers it with "Not implemented".
bool Dispatched(const std::vector<std::string>& args);

// Skips the test while the start-up dispatch does not reach the code under
// test yet.
#define ZORV_SKIP_UNLESS_DISPATCHED(...)                                           \
  do {                                                                             \
    if (!::zorv::e2e::clientcommands::Dispatched(__VA_ARGS__)) {                   \
      GTEST_SKIP() << "start-up does not dispatch this command line yet (answers " \
                      "\"Not implemented\")";                                      \
    }                                                                              \
  } while (0)

// Makes the file executable.
void MakeExecutable(const std::string& path);

}  // namespace zorv::e2e::clientcommands
