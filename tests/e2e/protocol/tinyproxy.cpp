#include "tinyproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "raw_server.h"

extern char** environ;

namespace zorv::e2e {
namespace {

bool accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

Tinyproxy::Tinyproxy() {
  char templ[] = "/tmp/zorv-tinyproxy-XXXXXX";
  if (::mkdtemp(templ) == nullptr) return;
  dir_ = templ;
  const int port = FreeLoopbackPort();
  const std::string config = dir_ + "/tinyproxy.conf";
  std::ofstream(config) << "Port " << port << "\n"
                        << "Listen 127.0.0.1\n"
                        << "Timeout 60\n"
                        << "MaxClients 20\n"
                        << "Allow 127.0.0.1\n"
                        << "LogFile \"" << dir_ << "/tinyproxy.log\"\n"
                        << "LogLevel Info\n"
                        << "PidFile \"" << dir_ << "/tinyproxy.pid\"\n";
  std::string program = "tinyproxy";
  std::string foreground = "-d";
  std::string configFlag = "-c";
  char* argv[] = {program.data(), foreground.data(), configFlag.data(),
                  const_cast<char*>(config.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return;
  pid_ = pid;
  // Wait (bounded) until the proxy takes connections.
  for (int i = 0; i < 200; ++i) {
    if (accepts(port)) {
      port_ = port;
      return;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

Tinyproxy::~Tinyproxy() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::string Tinyproxy::URL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string Tinyproxy::Log() const {
  std::ifstream in(dir_ + "/tinyproxy.log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace zorv::e2e
