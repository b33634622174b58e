#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "expected.h"

namespace zorv::sandbox {

struct Options {
  // Port on 127.0.0.1; 0 picks a free one.
  int port = 0;
  // Serve HTTPS with a certificate made at start, whose CA file is written
  // to the state folder.
  bool tls = false;
  // The seed file; empty uses the seed shipped with the sandbox.
  std::string seedFile;
  // The seed itself, instead of a file. Its "catalogue" is inline, absent (the
  // shipped one), "catalogue.json" (the shipped one) or an absolute path.
  std::string seedText;
  // Folder for the files the sandbox writes (the CA file "ca.pem"); empty
  // makes a temporary folder that is removed when the server stops.
  std::string stateDir;
  // Serve the test controls under /__sandbox/.
  bool testControls = true;
  // Replace the seed's times: how long a browser sign-in may take, and how
  // long the creation of a subaccount takes.
  std::optional<std::chrono::milliseconds> browserLoginTimeout;
  std::optional<std::chrono::milliseconds> subaccountCreationDelay;
  // Receives one line per request (method, path, status), never a secret;
  // called from the server's threads, possibly at the same time.
  std::function<void(const std::string&)> log;
};

// The sandbox CLI server, serving in a thread of its own.
//
//   sandbox::Options options;
//   options.tls = true;
//   auto started = sandbox::Server::Start(options);
//   if (!started.ok()) ... started.error() ...
//   auto& server = *started.value();
//   ... talk to server.Url(), trusting server.CaFile() ...
//   server.Stop();  // or let the destructor stop it
class Server {
 public:
  static Expected<std::unique_ptr<Server>> Start(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Answers every waiting request, closes the port and joins the thread.
  void Stop();

  // "https://127.0.0.1:PORT" or "http://127.0.0.1:PORT", without a trailing slash.
  const std::string& Url() const;
  int Port() const;
  // The CA file to trust for a TLS server; empty without TLS.
  const std::string& CaFile() const;

  class Impl;

 private:
  explicit Server(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorv::sandbox
