#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server.h"
#include "support/json/json.h"

namespace zorv::e2e {

// The sandbox CLI server in-process on a free loopback port, over HTTP or
// HTTPS (trusted through SSL_CERT_FILE), with helpers for its test controls.
class SandboxServer {
 public:
  explicit SandboxServer(bool tls);
  ~SandboxServer();

  bool Started() const { return server_ != nullptr; }
  const std::string& StartError() const { return startError_; }
  const std::string& URL() const { return server_->Url(); }
  int Port() const { return server_->Port(); }
  const std::string& CAFile() const { return server_->CaFile(); }

  // Calls a test control; returns the decoded answer (null when empty).
  json::Value Control(const std::string& method, const std::string& path,
                      const std::string& body = "");
  // Adds a fault rule given as JSON.
  void Fault(const std::string& rule);
  // The requests received since the last call (oldest first).
  std::vector<json::Value> NewRequests();

 private:
  std::unique_ptr<sandbox::Server> server_;
  std::string startError_;
  uint64_t seen_ = 0;
};

// Runs a shell-free command line and returns its standard output.
std::string RunCapture(const std::vector<std::string>& argv, const std::string& input = "");

}  // namespace zorv::e2e
