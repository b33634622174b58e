#include "raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zorv::e2e {
namespace {

int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    std::perror("socket");
    std::abort();
  }
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    std::perror("bind");
    std::abort();
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Reads until the head is complete and the announced body has arrived (or
// the peer stops sending for a while).
std::string readRequest(int fd, const std::atomic<bool>& stop) {
  std::string data;
  char buf[8192];
  size_t needed = std::string::npos;
  int idle = 0;
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0) break;
    if (ready == 0) {
      // A connection kept open waits for its next request until the end.
      if (data.empty() || ++idle < 40) continue;
      break;
    }
    idle = 0;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
    const size_t head = data.find("\r\n\r\n");
    if (head == std::string::npos) continue;
    if (needed == std::string::npos) {
      needed = head + 4;
      std::string lower = data.substr(0, head);
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const size_t cl = lower.find("\r\ncontent-length:");
      if (cl != std::string::npos) needed += std::strtoul(lower.c_str() + cl + 17, nullptr, 10);
    }
    if (data.size() >= needed) break;
  }
  return data;
}

}  // namespace

RawServer::RawServer(std::string reply, bool keepAlive)
    : reply_(std::move(reply)), keepAlive_(keepAlive) {
  listener_ = listenOnLoopback(port_);
  thread_ = std::thread([this] { serve(); });
}

RawServer::RawServer(Writer writer) : keepAlive_(false), writer_(std::move(writer)) {
  listener_ = listenOnLoopback(port_);
  thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
  stop_ = true;
  thread_.join();
  for (auto& w : workers_) w.join();
  ::close(listener_);
}

std::string RawServer::URL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> RawServer::Requests() {
  std::lock_guard lock(mu_);
  return requests_;
}

int RawServer::Connections() {
  std::lock_guard lock(mu_);
  return connections_;
}

void RawServer::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    {
      std::lock_guard lock(mu_);
      ++connections_;
    }
    workers_.emplace_back([this, fd] { answer(fd); });
  }
}

void RawServer::answer(int fd) {
  do {
    std::string request = readRequest(fd, stop_);
    if (request.empty()) break;
    {
      std::lock_guard lock(mu_);
      requests_.push_back(std::move(request));
    }
    if (writer_) {
      writer_(fd, stop_);
      break;
    }
    size_t sent = 0;
    while (sent < reply_.size()) {
      const ssize_t n = ::send(fd, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  } while (keepAlive_ && !stop_);
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

int FreeLoopbackPort() {
  int port = 0;
  const int fd = listenOnLoopback(port);
  ::close(fd);
  return port;
}

}  // namespace zorv::e2e
