#pragma once

// Test support: a console bound for the test's lifetime whose standard
// output and error are collected in memory, whose standard input is the
// given descriptor (the process's own by default), and whose hidden
// questions can be answered ahead.

#include <utility>

#include "platform/streams.h"
#include "terminal/console/console.h"
#include "terminal/theme/style/color.h"
#include "terminal/theme/style/terminal.h"

namespace zorv::console::testing {

class ConsoleForTest {
 public:
  explicit ConsoleForTest(int in = platform::kStdin,
                          theme::style::ColorProfile profile = theme::style::ColorProfile::NoColor)
      : console_(Console::Descriptors{in, platform::kStdout, platform::kStderr},
                 theme::style::SystemPlatform()),
        out_(profile),
        err_(profile),
        bound_(console_) {
    console_.UseStreams(&out_, &err_);
  }
  ConsoleForTest(const ConsoleForTest&) = delete;
  ConsoleForTest& operator=(const ConsoleForTest&) = delete;

  Console& operator*() { return console_; }
  Console* operator->() { return &console_; }
  BufferStream& Out() { return out_; }
  BufferStream& Err() { return err_; }
  const BufferStream& Out() const { return out_; }
  const BufferStream& Err() const { return err_; }

 private:
  Console console_;
  BufferStream out_;
  BufferStream err_;
  Binding bound_;
};

}  // namespace zorv::console::testing
