#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "support/json/json.h"

// Shared steps of the target tests: a sandbox, a home logged in as the seed
// user with many global accounts, the stored target, the sandbox's journal
// and a pseudo-terminal whose console settings are read before and after.
namespace zorv::e2e::target {

inline constexpr const char* kDeepLabs = "ostrel-deep-labs";
inline constexpr const char* kDeepLabsGUID = "5e1f0c9a-3d2b-4c11-9a7e-0d6b2f4a8c01";
inline constexpr const char* kLevelOne = "5e1f0c9a-1000-4000-8000-000000000001";
inline constexpr const char* kLevelTwo = "5e1f0c9a-1000-4000-8000-000000000002";
inline constexpr const char* kLevelThree = "5e1f0c9a-1000-4000-8000-000000000003";
inline constexpr const char* kSealedVault = "5e1f0c9a-1000-4000-8000-000000000005";
inline constexpr const char* kOneService = "5e1f0c9a-0001-4000-8000-000000000002";
inline constexpr const char* kThreeBeta = "5e1f0c9a-0001-4000-8000-000000000005";
inline constexpr const char* kAcmeAlphaGUID = "5e1f0c9a-2000-4000-8000-000000000001";
inline constexpr const char* kBlueHarborGUID = "5e1f0c9a-2000-4000-8000-000000000003";

class TargetE2E : public ::testing::Test {
 protected:
  void SetUp() override;

  RunOutput zorv(const std::vector<std::string>& args) const;
  std::unique_ptr<PtySession> pty(const std::vector<std::string>& args, int columns = 100,
                                  int rows = 30) const;
  // Runs zorv with the arguments in a shell on a pseudo-terminal that prints
  // "stty -a" before and after, and zorv's exit code as "rc=N".
  std::unique_ptr<PtySession> ptyWithStty(const std::vector<std::string>& args) const;
  // The two "stty -a" outputs of a finished ptyWithStty session are equal.
  static void expectSttyRestored(const PtySession& session);
  // The process id of the zorv run of this test, or -1: a zorv process that
  // descends from this test's process. Found through what every process may
  // read of another (zorv keeps the rest of its /proc entries to itself).
  int zorvPid() const;
  // Waits until zorv has switched its console to raw mode, so that a Ctrl+C
  // typed now reaches it as a byte rather than as a signal.
  void waitForRawMode() const;

  json::Value config() const;
  void writeConfig(const json::Value& value) const;
  // "Type:ID" of each item of the stored target ("globalaccount:subdomain").
  std::vector<std::string> storedTarget() const;
  void fault(const std::string& rule) const;
  // The requests of the sandbox's journal.
  std::vector<json::Value> journal() const;

  Sandbox sandbox_;
  TempHome home_;
};

const json::Value& Member(const json::Value& object, const std::string& key);

}  // namespace zorv::e2e::target
