#pragma once

#include <string>

namespace zorv::e2e {

// A real HTTP proxy (tinyproxy) on a free loopback port, with a config and
// log in a temporary folder; stopped on destruction.
class Tinyproxy {
 public:
  Tinyproxy();
  ~Tinyproxy();
  Tinyproxy(const Tinyproxy&) = delete;
  Tinyproxy& operator=(const Tinyproxy&) = delete;

  bool Started() const { return port_ != 0; }
  // "http://127.0.0.1:PORT".
  std::string URL() const;
  // What the proxy logged so far.
  std::string Log() const;

 private:
  std::string dir_;
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace zorv::e2e
