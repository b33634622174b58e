// The console code on a real console: a pseudo console the test attaches to,
// with keys typed into its input buffer.

#include "platform/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/signals.h"
#include "platform/streams.h"
#include "platform/windows/console_events.h"
#include "platform/windows/console_for_test.h"

namespace zorv::platform {
namespace {

using windows::TestConsole;

constexpr short kColumns = 97;
constexpr short kRows = 31;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!console_.Problem().empty()) GTEST_SKIP() << console_.Problem();
  }

  // Reads `count` bytes in reads of `chunk` bytes.
  std::string readBytes(size_t count, size_t chunk) {
    std::string bytes;
    char buffer[256];
    while (bytes.size() < count) {
      const std::ptrdiff_t n = ReadSome(console_.InFd(), buffer, chunk);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }

  TestConsole console_{kColumns, kRows};
};

TEST_F(ConsoleTest, OnlyAConsoleHasAConsoleMode) {
  int pipe[2] = {-1, -1};
  ASSERT_EQ(::_pipe(pipe, 256, _O_BINARY), 0);
  const int nul = ::_open("NUL", _O_RDONLY);
  ASSERT_GE(nul, 0);
  struct Case {
    const char* name;
    int fd;
    bool console;
  };
  for (const Case& c : {Case{"console input", console_.InFd(), true},
                        Case{"console screen", console_.OutFd(), true},
                        Case{"pipe", pipe[0], false}, Case{"NUL", nul, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTerminal(c.fd), c.console);
    EXPECT_EQ(ReadConsoleMode(c.fd).has_value(), c.console);
  }
  ::_close(pipe[0]);
  ::_close(pipe[1]);
  ::_close(nul);
}

TEST_F(ConsoleTest, RawAndHiddenModesAreSetAndTheSavedModeRestoresBoth) {
  const DWORD input = console_.InputMode();
  const DWORD screen = console_.ScreenMode();
  ASSERT_NE(input & ENABLE_LINE_INPUT, 0U) << "a console starts in line mode";
  const std::optional<ConsoleMode> saved = ReadConsoleMode(console_.InFd());
  ASSERT_TRUE(saved);

  constexpr DWORD kCooked = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
  ASSERT_FALSE(ApplyConsoleMode(RawModeOf(*saved)));
  EXPECT_EQ(console_.InputMode() & kCooked, 0U);
  EXPECT_NE(console_.ScreenMode() & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0U);

  ASSERT_FALSE(ApplyConsoleMode(HiddenInputModeOf(*saved)));
  EXPECT_EQ(console_.InputMode(), input & ~kCooked);

  ASSERT_FALSE(ApplyConsoleMode(*saved));
  EXPECT_EQ(console_.InputMode(), input);
  EXPECT_EQ(console_.ScreenMode(), screen);
}

// Every character arrives as its UTF-8 bytes, also when they are read one
// by one (as the hidden-input reader does) and for a character outside the
// Basic Multilingual Plane (two UTF-16 units).
TEST_F(ConsoleTest, TypedCharactersArriveAsUtf8InAnyReadSize) {
  const std::optional<ConsoleMode> saved = ReadConsoleMode(console_.InFd());
  ASSERT_TRUE(saved);
  ASSERT_FALSE(ApplyConsoleMode(RawModeOf(*saved)));
  const std::wstring typed = L"h\u00e9\u20ac\U0001F600\u00fc\r";
  const std::string expected = "h\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xbc\r";
  for (const size_t chunk : {size_t{256}, size_t{1}, size_t{2}, size_t{5}}) {
    SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes");
    console_.Type(typed);
    EXPECT_EQ(readBytes(expected.size(), chunk), expected);
  }
  ApplyConsoleMode(*saved);
}

TEST_F(ConsoleTest, CtrlCIsAByteInRawModeAndTheInterruptOfTheSavedMode) {
  const std::optional<ConsoleMode> saved = ReadConsoleMode(console_.InFd());
  ASSERT_TRUE(saved);
  const ConsoleMode raw = RawModeOf(*saved);
  ASSERT_FALSE(ApplyConsoleMode(raw));
  console_.Type(L"\x03");
  EXPECT_EQ(readBytes(1, 256), "\x03");
  EXPECT_EQ(SignalOfKey(*saved, 0x03), kSignalInterrupt);
  EXPECT_EQ(SignalOfKey(raw, 0x03), std::nullopt);
  EXPECT_EQ(SignalOfKey(*saved, 'c'), std::nullopt);
  ApplyConsoleMode(*saved);
}

TEST_F(ConsoleTest, TheTerminalSizeIsTheConsoleWindows) {
  size_t columns = 0;
  size_t rows = 0;
  ASSERT_TRUE(TerminalSize(console_.OutFd(), columns, rows));
  EXPECT_EQ(columns, static_cast<size_t>(kColumns));
  EXPECT_EQ(rows, static_cast<size_t>(kRows));
  EXPECT_EQ(TerminalColumns(console_.OutFd()), kColumns);
  int pipe[2] = {-1, -1};
  ASSERT_EQ(::_pipe(pipe, 256, _O_BINARY), 0);
  EXPECT_FALSE(TerminalSize(pipe[1], columns, rows));
  EXPECT_EQ(TerminalColumns(pipe[1]), 0);
  ::_close(pipe[0]);
  ::_close(pipe[1]);
}

// A key let go (left over from Enter at the question before) is an event
// in the console's buffer but no input: a wait for input must not return
// for it, or the read after it blocks and a signal goes unanswered.
TEST_F(ConsoleTest, AWaitForInputWakesForCharactersAndSignalsOnly) {
  const std::optional<ConsoleMode> saved = ReadConsoleMode(console_.InFd());
  ASSERT_TRUE(saved);
  ASSERT_FALSE(ApplyConsoleMode(RawModeOf(*saved)));
  {
    SignalCatcher catcher;
    console_.Put(TestConsole::Key(L'\r', FALSE));
    console_.Put(TestConsole::Key(0, TRUE, VK_SHIFT));
    std::thread interrupt([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      windows::AnswerConsoleEvent(CTRL_C_EVENT);
    });
    EXPECT_EQ(catcher.WaitForInput(console_.InFd()), SignalCatcher::Wait::Signal);
    interrupt.join();
    EXPECT_EQ(catcher.Caught(), kSignalInterrupt);
  }
  {
    SignalCatcher catcher;
    console_.Put(TestConsole::Key(L'\r', FALSE));
    console_.Type(L"\u00e9");
    EXPECT_EQ(catcher.WaitForInput(console_.InFd()), SignalCatcher::Wait::Input);
    EXPECT_EQ(readBytes(1, 1), "\xc3");
    // The second byte waits in the program, not in the console.
    EXPECT_EQ(catcher.WaitForInput(console_.InFd()), SignalCatcher::Wait::Input);
    EXPECT_EQ(readBytes(1, 1), "\xa9");
  }
  ApplyConsoleMode(*saved);
}

}  // namespace
}  // namespace zorv::platform
