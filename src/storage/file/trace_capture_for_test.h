#pragma once

// Test support: collects the trace lines written while it lives.

#include <string>
#include <string_view>

#include "support/logger/logger.h"

namespace zorv::file::testing {

class TraceCapture {
 public:
  TraceCapture() {
    logger::ConfigureLogging(true);
    logger::SetSinkForTest([this](std::string_view line) { text_ += line; });
  }
  ~TraceCapture() {
    logger::SetSinkForTest(nullptr);
    logger::ConfigureLogging(false);
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  const std::string& text() const { return text_; }
  bool Contains(std::string_view part) const { return text_.find(part) != std::string::npos; }

 private:
  std::string text_;
};

}  // namespace zorv::file::testing
