#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expected.h"
#include "support/json/json.h"

namespace zorv::sandbox {

// One fault rule: which requests it hits, how often, and what it does to them.
struct FaultRule {
  int id = 0;
  std::string method;      // empty: every method
  std::string path = "*";  // glob over the path with its query
  int remaining = 1;       // uses left; 0 means unlimited
  bool unlimited = false;
  int hits = 0;

  // Answer at once instead of serving the request (any of these).
  std::optional<int> status;
  std::optional<std::string> retryAfter;  // 429 unless a status is given
  bool clientUpdate = false;              // 412 with X-TAZU-Client-Update: Required
  std::string redirect;                   // 302 (or the given 3xx) with Location
  bool drop = false;                      // cut the connection, answer nothing

  // Applied to every hit, whether served or answered at once.
  int delayMs = 0;
  std::string serverMessage;                 // X-TAZU-Server-Message
  std::optional<std::string> backendStatus;  // X-TAZU-Backend-Status as given (may be no number)
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // replaces the body
  std::optional<size_t> bodySize;   // the body repeated (or "x") up to this many bytes
  std::string contentType;

  bool AnswersAtOnce() const {
    return status.has_value() || retryAfter.has_value() || clientUpdate || !redirect.empty() ||
           drop;
  }
  int AnswerStatus() const;
  // The replacement body, when the rule has one.
  std::optional<std::string> Body() const;
};

// The fault rules in the order they were added; a request takes the first
// rule that matches it and has uses left.
class Faults {
 public:
  // Adds a rule from its JSON description; the result is the rule's ID.
  Expected<int> Add(const json::Value& description);
  std::optional<FaultRule> Take(const std::string& method, const std::string& target);
  json::Value List() const;
  void Clear();

 private:
  mutable std::mutex mu_;
  std::vector<FaultRule> rules_;
  int nextId_ = 1;
};

}  // namespace zorv::sandbox
