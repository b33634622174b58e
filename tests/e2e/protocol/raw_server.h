#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorv::e2e {

// A loopback TCP server that answers every request with fixed bytes: it
// reads the request head (and a body announced by Content-Length), writes
// the reply and closes the connection, or with keepAlive waits for the next
// request on it. For servers that answer garbage.
class RawServer {
 public:
  // Writes the answer itself on the connection, for as long as it likes; it
  // must return soon once stop is set.
  using Writer = std::function<void(int fd, const std::atomic<bool>& stop)>;

  explicit RawServer(std::string reply, bool keepAlive = false);
  explicit RawServer(Writer writer);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  // "http://127.0.0.1:PORT".
  std::string URL() const;
  int Port() const { return port_; }
  // The requests received so far, head and body.
  std::vector<std::string> Requests();
  // The connections accepted so far.
  int Connections();

 private:
  void serve();
  void answer(int fd);

  std::string reply_;
  bool keepAlive_;
  Writer writer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::vector<std::string> requests_;
  int connections_ = 0;
  std::vector<std::thread> workers_;
  std::thread thread_;
};

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

}  // namespace zorv::e2e
