#pragma once

#include <memory>
#include <string>

#include "protocol/transport.h"
#include "support/usererr/usererr.h"

namespace zorv::protocol {

// The time source of the retry logic: seconds on a steady clock and a way to
// wait. Tests replace it with one that advances on Sleep.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;
  virtual void Sleep(int seconds) = 0;
};

Clock& clock();
// Replaces the clock (nullptr restores the real one); the caller keeps
// ownership.
void SetClockForTest(Clock* clock);

// Replaces the transport of the process-wide HTTP client (nullptr restores
// libcurl); the caller keeps ownership.
void SetTransportForTest(Transport* transport);

// The limits of every request; tests may replace them (nullptr restores the
// defaults); the caller keeps ownership.
const Limits& limits();
void SetLimitsForTest(const Limits* limits);

// A request for the method and URL; a URL that cannot be parsed is a
// technical error.
usererr::Result<Request> newRequest(std::string method, std::string url, std::string body = {});

// Sends with the process-wide HTTP client: header values must be free of
// control characters, and every redirect is refused with "Redirect is not
// supported". The limits above apply; none for the whole request.
usererr::Result<Response> httpClientDo(const Request& request);

}  // namespace zorv::protocol
