#pragma once

// Test support: a fixture whose console (bound for the test) has a standard
// output of a fixed terminal width (0: no terminal, pages laid out at 80
// columns), with the unstyled theme put back after each test.

#include <gtest/gtest.h>

#include "terminal/console/console.h"
#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::testsupport {

class FixedTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { UseColumns(0); }
  void TearDown() override { theme::SetTheme("none"); }
  // Standard output as a terminal of this many columns from now on.
  void UseColumns(int columns) {
    theme::style::Platform p = theme::style::SystemPlatform();
    p.columns = [columns](int) { return columns; };
    console_.UseCapabilities(p);
    theme::SetTheme("none");
  }
  // The test's console: the process's descriptors and streams.
  console::Console& TestConsole() { return console_; }

 private:
  console::Console console_;
  console::Binding bound_{console_};
};

}  // namespace zorv::testsupport
