#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/json/json.h"

namespace zorv::sandbox {

// One request as it arrived, and the status it was answered with.
struct JournalEntry {
  uint64_t sequence = 0;
  std::string method;
  std::string target;  // path with query, as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int status = 0;  // 0 while unanswered or when the connection was dropped
  int faultRule = 0;
};

// The requests received (test controls excluded), oldest first. The oldest
// are forgotten beyond a fixed number.
class Journal {
 public:
  static constexpr size_t kCapacity = 5000;

  uint64_t Record(JournalEntry entry);
  void Answered(uint64_t sequence, int status, int faultRule);
  // {"requests": [...]} with the entries after `since`.
  json::Value ToJson(uint64_t since) const;
  void Clear();

 private:
  mutable std::mutex mu_;
  std::deque<JournalEntry> entries_;
  uint64_t next_ = 1;
};

// Whether the bytes are valid UTF-8 (bodies that are not are reported in Base64).
bool ValidUtf8(const std::string& text);
std::string Base64(const std::string& bytes);
// Decoding of standard Base64 with padding; false for anything else.
bool DecodeBase64(const std::string& text, std::string& out);

}  // namespace zorv::sandbox
