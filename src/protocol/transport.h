#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/usererr/usererr.h"

namespace zorv::protocol {

// Whether two header names are the same, ignoring ASCII letter case.
bool HeaderNameEquals(std::string_view a, std::string_view b);

// Header fields in the order they were set or received. Names are compared
// without regard to letter case.
class Headers {
 public:
  // Replaces every field of that name by one with the value.
  void Set(std::string name, std::string value);
  void Add(std::string name, std::string value);
  void Del(std::string_view name);
  // The first value of the field, or nullopt.
  std::optional<std::string> Find(std::string_view name) const;
  // The first value of the field, or empty.
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name).has_value(); }
  void Clear() { fields_.clear(); }
  const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// One HTTP request to the CLI server.
struct Request {
  std::string Method;  // "GET", "HEAD" or "POST"
  std::string URL;
  Headers Header;
  std::string Body;
  // Over a new connection, returning the server's first certificate.
  bool WantCertificate = false;
  // Meant to stay open while the user does something else (the single
  // sign-on POST): no idle time-out.
  bool StaysOpen = false;
  // A large body is asked to be backed by huge pages where the system offers
  // them: it saves most page faults of a command's large answer, but costs
  // the catalogue download more in the kernel than it saves.
  bool LargeBodyInHugePages = false;
};

// One HTTP response. When the status line and headers arrived but the body
// could not be read completely, BodyError says why.
struct Response {
  int StatusCode = 0;
  Headers Header;
  std::string Body;
  usererr::MaybeError BodyError;
  // The first certificate the server presented (DER), empty without TLS.
  std::string CertificateDER;
};

// A failure that the user is told about in its own words besides the
// endpoint's message: no answer in time, an answer over the size limit, a
// library that cannot be loaded. Its message is that text and its cause the
// library's own text; every other transport failure is a technical error
// without a cause.
usererr::Error UserFacingFailure(std::string text, std::string detail, bool showCorrelationID);
inline bool IsUserFacingFailure(const usererr::Error& failure) {
  return failure.Cause() != nullptr;
}

// Limits of every request.
struct Limits {
  // Connection set-up, TLS handshake included.
  int ConnectSeconds = 30;
  // A transfer slower than IdleBytesPerSecond for IdleSeconds ends (not for
  // requests that stay open).
  int IdleSeconds = 120;
  long IdleBytesPerSecond = 64;
  // The body, counted before and after content decoding.
  size_t BodyBytes = size_t{256} << 20;
};
inline constexpr Limits kDefaultLimits{};

// Sends requests; the real one speaks HTTP over libcurl, tests script it.
// A failure to get any response is a technical error or a user-facing one.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual usererr::Result<Response> Send(const Request& request) = 0;
};

}  // namespace zorv::protocol
