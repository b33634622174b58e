#pragma once

#include <memory>
#include <string>

#include "protocol/transport.h"
#include "support/usererr/usererr.h"

namespace zorv::protocol {

// The time source of the retry logic: seconds on a steady clock and a way to
// wait. Tests give one that advances on Sleep.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;
  virtual void Sleep(int seconds) = 0;
};

// How the requests of one run reach the server: the transport that sends
// them (libcurl with its limits; a script in tests) and the clock of the
// retry logic. The run context holds it; every endpoint is given it.
struct Connection {
  Transport& transport;
  Clock& clock;
};

// libcurl with the default limits and the steady clock, made once a process
// so that one curl handle, and with it the open connections, serves every
// request of the run. For start-up, which puts it into the run context, and
// for tests that talk to real servers.
Connection RealConnection();

// A request for the method and URL; a URL that cannot be parsed is a
// technical error.
usererr::Result<Request> NewRequest(std::string method, std::string url, std::string body = {});

// Sends over the connection's transport: header values must be free of
// control characters, and every redirect is refused with "Redirect is not
// supported". The transport's limits apply; none for the whole request.
usererr::Result<Response> HttpClientDo(const Connection& connection, const Request& request);

}  // namespace zorv::protocol
