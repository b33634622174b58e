#pragma once

// Test support: turns the trace on while it lives and collects what is
// written.

#include <string>
#include <string_view>
#include <vector>

#include "support/logger/logger.h"

namespace zorv::testsupport {

class TraceCapture {
 public:
  TraceCapture() {
    logger::ConfigureLogging(true);
    logger::SetSinkForTest([this](std::string_view line) {
      text_ += line;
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

  // The messages of the lines written, without date, time, source position
  // and line break.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Everything written, headers included.
  const std::string& Text() const { return text_; }
  // Whether what was written contains the text.
  bool Contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
  void Clear() {
    lines_.clear();
    text_.clear();
  }

 private:
  std::vector<std::string> lines_;
  std::string text_;
};

}  // namespace zorv::testsupport
