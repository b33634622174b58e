#include "storage/configuration/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace zorv::configuration {
namespace {

class SessionBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zorv-session-bus-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    empty_ = runtime_ + "/empty";
    std::filesystem::create_directory(empty_);
    // A listening socket where the bus socket of a session lies.
    const std::string path = runtime_ + "/bus";
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  }
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
    std::filesystem::remove_all(runtime_);
  }
  std::string runtime_;
  std::string empty_;
  int socket_ = -1;
};

TEST_F(SessionBusTest, NoBusOnlyWhenNoPlaceLeadsToOne) {
  const std::string missing = runtime_ + "/missing";
  struct Case {
    SessionBusPlaces places;
    bool reachable;
  };
  const Case cases[] = {
      {{"", "", ""}, false},      {{"", empty_, ""}, false},
      {{"", missing, ""}, false}, {{"unix:path=/nowhere", "", ""}, true},
      {{"", runtime_, ""}, true}, {{"", "", ":0"}, true},
      {{"", empty_, ":0"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SessionBusMayBeReachable(c.places), c.reachable)
        << "address '" << c.places.address << "' runtime '" << c.places.runtimeDir << "' display '"
        << c.places.display << "'";
  }
}

}  // namespace
}  // namespace zorv::configuration
