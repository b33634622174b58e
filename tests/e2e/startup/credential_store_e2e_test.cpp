#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace zorv::e2e {
namespace {

// A socket standing in for the session bus: it counts the connections it
// receives and closes each at once, so a client that tries the bus fails
// quickly and carries on without the credential store.
class CountingBus {
 public:
  explicit CountingBus(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(fd_, 16) != 0) {
      ADD_FAILURE() << "cannot listen on " << path;
      return;
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        ++connections_;
        close(c);
      }
    });
  }
  ~CountingBus() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  CountingBus(const CountingBus&) = delete;
  CountingBus& operator=(const CountingBus&) = delete;

  std::string Address() const { return "unix:path=" + path_; }
  int Connections() const { return connections_; }
  void Reset() { connections_ = 0; }

 private:
  std::string path_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
};

TEST(CredentialStoreE2E, LocalCommandsNeverContactTheCredentialStore) {
  TempHome home;
  CountingBus bus(home.Path() + "/bus");
  const std::map<std::string, std::string> env{{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}};
  ASSERT_EQ(RunZorv(home, {"--version"}, env).exitCode, 0);  // creates the configuration
  bus.Reset();
  const std::vector<std::vector<std::string>> local = {
      {"--version"},
      {"list", "config"},
      {"set", "config", "--format", "json"},
      {"reset", "config", "--format"},
  };
  for (const auto& words : local) {
    const RunOutput r = RunZorv(home, words, env);
    EXPECT_EQ(r.exitCode, 0) << words[0] << "\n" << r.err;
  }
  // Completion, which runs on every TAB (here without a catalogue to offer).
  RunZorv(home, {"--autocomplete=ac:1:bash:li"}, env);
  EXPECT_EQ(bus.Connections(), 0);
  // A command that uses the session does ask the store (and falls back to
  // the session file when it cannot be reached).
  EXPECT_EQ(RunZorv(home, {"logout"}, env).exitCode, 0);
  EXPECT_GT(bus.Connections(), 0);
}

// The first TAB may come before any other run: it neither creates the
// configuration nor clears a stored session through the store; the next
// ordinary run does both.
TEST(CredentialStoreE2E, CompletionWithoutAConfigurationWritesNothingAndAsksNoStore) {
  TempHome home;
  CountingBus bus(home.Path() + "/bus");
  const std::map<std::string, std::string> env{{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}};
  RunZorv(home, {"--autocomplete=ac:1:bash:li"}, env);
  EXPECT_EQ(bus.Connections(), 0);
  EXPECT_FALSE(std::filesystem::exists(home.ConfigFile()));
  ASSERT_EQ(RunZorv(home, {"--version"}, env).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(home.ConfigFile()));
  EXPECT_GT(bus.Connections(), 0);
}

}  // namespace
}  // namespace zorv::e2e
