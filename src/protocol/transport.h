#pragma once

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

// Sends requests; the real one speaks HTTP over libcurl, tests script it.
// A failure to get any response is a technical error.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual usererr::Result<Response> Send(const Request& request) = 0;
};

}  // namespace zorv::protocol
