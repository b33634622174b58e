#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "support/localize/localize.h"

namespace zorv::logger {

// The source position of a statement, captured as a default argument. (Own
// type rather than SourceLocation so that every tool of the tool chain
// understands it.)
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
    return SourceLocation{file, line};
  }
  const char* file_name() const { return file; }
  unsigned line() const { return lineNumber; }
  const char* file;
  unsigned lineNumber;
};

// A catalogue entry together with the source position of the statement that
// traces it (captured implicitly at the call site).
struct EntryAt {
  EntryAt(const localize::Entry& e, SourceLocation l = SourceLocation::current())
      : entry(e), location(l) {}
  const localize::Entry& entry;
  SourceLocation location;
};

// true: trace lines go to the standard error stream; false: discarded.
void ConfigureLogging(bool verbose);
bool IsEnabled();

void Log(EntryAt entry);
template <typename... A>
void Logf(EntryAt entry, const A&... args);
void LogS(std::string_view text, SourceLocation l = SourceLocation::current());

// Writes one trace entry: header (UTC date, time with microseconds,
// file:line:) and the message, with a line break unless it ends with one.
void Write(std::string_view message, const SourceLocation& l);

// For tests: replaces the destination (nullptr restores the standard error
// stream). Only used while tracing is enabled.
void SetSinkForTest(std::function<void(std::string_view)> sink);

// The header of a trace entry for the given time (microseconds since the
// epoch), file and line: "2026/12/24 02:57:16.123456 file.cpp:12: ".
std::string Header(int64_t microsSinceEpoch, std::string_view file, unsigned line);

template <typename... A>
void Logf(EntryAt entry, const A&... args) {
  if (!IsEnabled()) return;
  Write(localize::Sprintf(entry.entry, args...), entry.location);
}

}  // namespace zorv::logger
