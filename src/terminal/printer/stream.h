#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/theme/style/color.h"

namespace zorv::printer {

// A destination for console output.
class Stream {
 public:
  virtual ~Stream() = default;
  // Writes the bytes as they are. A failure does not stop the run; the
  // first one is kept for WriteError.
  virtual void Write(std::string_view text) = 0;
  // The system's text of the first write that failed, except for a reader
  // that went away (a closed pipe, which ends output quietly); nullopt when
  // every write succeeded.
  virtual std::optional<std::string> WriteError() const { return std::nullopt; }
  // What the destination can show, detected at the time of the call.
  virtual theme::style::ColorProfile Profile() const = 0;
  // True only for the sink that throws everything away.
  virtual bool Discards() const { return false; }
};

// The process's standard output and error streams (unless replaced for a
// test), and the discarding sink.
Stream& Stdout();
Stream& Stderr();
Stream& Discard();

// Where interactive flows write (prompts and what they echo, selection
// lists, the progress of a login): standard output, or the error stream
// when the JSON format was asked for, so that standard output holds only
// the JSON document (or nothing).
Stream& Console();

// Writes the text, its styling adapted to what the stream can show.
void Fprint(Stream& stream, std::string_view text);
// The same followed by a line break.
void Fprintln(Stream& stream, std::string_view text);

// A stream that collects what is written, for tests.
class BufferStream : public Stream {
 public:
  explicit BufferStream(theme::style::ColorProfile profile = theme::style::ColorProfile::NoColor)
      : profile_(profile) {}
  void Write(std::string_view text) override {
    if (!failure_) text_ += text;
  }
  theme::style::ColorProfile Profile() const override { return profile_; }
  std::optional<std::string> WriteError() const override { return failure_; }
  const std::string& str() const { return text_; }
  // From now on every write fails with the text.
  void FailWrites(std::string text) { failure_ = std::move(text); }

 private:
  theme::style::ColorProfile profile_;
  std::string text_;
  std::optional<std::string> failure_;
};

// For tests: replaces the standard streams (nullptr restores the real one)
// and forgets the colour capability of standard output detected at start.
void SetStandardStreamsForTest(Stream* out, Stream* err);

// The colour capability of standard output, detected once when first asked.
theme::style::ColorProfile StartupStdoutProfile();

}  // namespace zorv::printer
