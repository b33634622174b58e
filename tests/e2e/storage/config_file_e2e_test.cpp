#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/json/json.h"

// The configuration file as the runs find it: something else than a small
// regular file in its place, and temporary files of saves that were killed.
namespace zorv::e2e {
namespace {

TEST(ConfigurationFileE2E, WhatIsNoSmallRegularFileIsRefusedAtOnce) {
  TempHome home;
  const std::string fifo = home.Path() + "/pipe.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: 3 GiB that take no room on the disk.
  const std::string huge = home.Path() + "/huge.json";
  WriteFile(huge, "{}");
  ASSERT_EQ(truncate(huge.c_str(), off_t{3} << 30), 0);
  for (const std::string& path :
       {std::string("/dev/zero"), std::string("/dev/urandom"), fifo, huge}) {
    const auto started = std::chrono::steady_clock::now();
    const RunOutput r = RunProgram(ZorvBinary(), {"--config", path, "list", "config"}, home.Env(),
                                   std::nullopt, std::chrono::seconds(30));
    EXPECT_EQ(r.exitCode, 1) << path << ": " << r.err;
    EXPECT_NE(r.err.find("Could not read configuration. Reason: Encountered error: "),
              std::string::npos)
        << path << ": " << r.err;
    EXPECT_NE(r.err.find("File: " + path), std::string::npos) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << path;
  }
}

std::vector<std::string> temporaryFiles(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".config.json.tmp-")) found.push_back(name);
  }
  return found;
}

TEST(ConfigurationFileE2E, TheNextSaveRemovesTheTemporaryFilesOfKilledSaves) {
  TempHome home;
  ASSERT_EQ(RunZorv(home, {"list", "config"}).exitCode, 0);
  const std::string dir = std::filesystem::path(home.ConfigFile()).parent_path().string();
  // As a save leaves it when it is killed before its rename.
  WriteFile(dir + "/.config.json.tmp-Killed", "{\"ServerURL\": ");

  std::mt19937 random(20250103);
  std::uniform_int_distribution<int> delayMs(0, 40);
  const std::string formats[] = {"json", "text"};
  for (int round = 0; round < 40; ++round) {
    PtySession run(ZorvBinary(), {"set", "config", "--format", formats[round % 2]}, home.Env());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    run.Signal(SIGKILL);
    run.Wait();
  }

  const RunOutput saved = RunZorv(home, {"set", "config", "--theme", "none"});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  EXPECT_EQ(temporaryFiles(dir), std::vector<std::string>{});
  usererr::Result<json::Value> config = json::Parse(ReadFile(home.ConfigFile()));
  ASSERT_TRUE(config.ok()) << ReadFile(home.ConfigFile());
  EXPECT_EQ(RunZorv(home, {"list", "config"}).exitCode, 0);
}

}  // namespace
}  // namespace zorv::e2e
