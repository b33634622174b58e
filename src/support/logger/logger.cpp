#include "support/logger/logger.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/calendar.h"
#include "platform/streams.h"
#include "support/terminal/sanitize.h"

namespace zorv::logger {
namespace {

// Read on every trace call; set during start-up. Atomic so that a line traced
// from a helper thread never races with the switch.
std::atomic<bool> enabled = false;
std::mutex mutex;
std::function<void(std::string_view)>& testSink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

void writeStderr(std::string_view text) { platform::WriteAll(platform::kStderr, text); }

std::string_view baseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ConfigureLogging(bool verbose) { enabled = verbose; }
bool IsEnabled() { return enabled; }

std::string Header(int64_t micros, std::string_view file, unsigned line) {
  const std::time_t secs = static_cast<std::time_t>(micros / 1000000);
  std::tm tm{};
  platform::UtcTime(secs, tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d.%06lld ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<long long>(micros % 1000000));
  std::string out(buf);
  out += baseName(file);
  out += ":" + std::to_string(line) + ": ";
  return out;
}

void Write(std::string_view message, const SourceLocation& l) {
  if (!enabled) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::string line = Header(std::chrono::duration_cast<std::chrono::microseconds>(now).count(),
                            l.file_name(), l.line());
  // Trace lines quote what was typed and what the server sent: shown, never
  // executed by the terminal the error stream goes to.
  line += terminal::SanitizeText(message);
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  std::lock_guard lock(mutex);
  if (testSink()) {
    testSink()(line);
  } else {
    writeStderr(line);
  }
}

void Log(EntryAt entry) {
  if (!enabled) return;
  Write(localize::Sprintf(entry.entry), entry.location);
}

void LogS(std::string_view text, SourceLocation l) {
  if (!enabled) return;
  Write(text, l);
}

void SetSinkForTest(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(mutex);
  testSink() = std::move(sink);
}

}  // namespace zorv::logger
