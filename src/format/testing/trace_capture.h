#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/logger/logger.h"

namespace zorv::format::testing {

// Turns the trace on for the lifetime of the object and collects the
// messages of the lines written (without their date, time and source
// position).
class TraceCapture {
 public:
  TraceCapture() {
    logger::ConfigureLogging(true);
    logger::SetSinkForTest([this](std::string_view line) {
      // "2026/12/24 02:57:16.123456 file.cpp:12: message\n"
      const size_t header = line.find(": ", 27);
      std::string_view message = line.substr(header == std::string_view::npos ? 0 : header + 2);
      if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
      lines_.emplace_back(message);
    });
  }
  ~TraceCapture() {
    logger::SetSinkForTest(nullptr);
    logger::ConfigureLogging(false);
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  const std::vector<std::string>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace zorv::format::testing
