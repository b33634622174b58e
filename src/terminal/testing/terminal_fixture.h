#pragma once

// Test support: a fixture whose standard output has a fixed terminal width
// (0: no terminal, pages laid out at 80 columns) and the unstyled theme,
// both put back after each test.

#include <gtest/gtest.h>

#include "terminal/theme/style/terminal.h"
#include "terminal/theme/theme.h"

namespace zorv::testsupport {

class FixedTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { UseColumns(0); }
  void TearDown() override {
    theme::style::ResetPlatformForTest();
    theme::SetTheme("none");
  }
  // Standard output as a terminal of this many columns from now on.
  static void UseColumns(int columns) {
    theme::style::Platform p = theme::style::SystemPlatform();
    p.columns = [columns](int) { return columns; };
    theme::style::SetPlatformForTest(p);
    theme::SetTheme("none");
  }
};

}  // namespace zorv::testsupport
