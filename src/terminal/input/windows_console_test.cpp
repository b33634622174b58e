// The readers on a real Windows console (a pseudo console the test attaches
// to, keys typed into its input buffer), and what the console's events do
// at a question: the console's modes come back and the process ends by the
// event's signal, as for Ctrl+C.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/signals.h"
#include "platform/streams.h"
#include "platform/windows/console_events.h"
#include "platform/windows/console_for_test.h"
#include "terminal/console/console.h"
#include "terminal/input/console.h"
#include "terminal/input/input.h"
#include "terminal/input/scanner.h"
#include "terminal/theme/style/terminal.h"

namespace zorv::input {
namespace {

using platform::windows::TestConsole;

// A console bound for the test whose standard input, output and error are
// the pseudo console; the styled output collected.
class WindowsConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!console_.Problem().empty()) GTEST_SKIP() << console_.Problem();
    // As at the program's start: UTF-8 in and out.
    platform::PrepareConsole();
    bound_.UseStreams(&shown_, &shown_);
    inputMode_ = console_.InputMode();
    screenMode_ = console_.ScreenMode();
  }

  void expectModesAsBefore() const {
    EXPECT_EQ(console_.InputMode(), inputMode_);
    EXPECT_EQ(console_.ScreenMode(), screenMode_);
  }

  COORD cursor() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(console_.Screen(), &info);
    return info.dwCursorPosition;
  }

  TestConsole console_{80, 25};
  console::BufferStream shown_;
  console::Console bound_{
      console::Console::Descriptors{console_.InFd(), console_.OutFd(), console_.OutFd()},
      theme::style::SystemPlatform()};
  console::Binding binding_{bound_};
  DWORD inputMode_ = 0;
  DWORD screenMode_ = 0;
};

TEST_F(WindowsConsoleTest, AVisibleLineIsEchoedEditedAndTheModeRestored) {
  struct Case {
    std::wstring typed;
    std::string line;    // the answer, when it is one
    std::string screen;  // what the screen shows of it
    bool cancelled = false;
  };
  const Case cases[] = {
      {L"h\u00e9llo w\u00f6rld \U0001F600\r", "h\xc3\xa9llo w\xc3\xb6rld \xf0\x9f\x98\x80",
       "h\xc3\xa9llo w\xc3\xb6rld"},
      {L"ab\u20ac\x08"
       L"c\r",
       "abc", "ab"},
      {L"abc\x03", "", "abc", true},
      {L"\x04", "", "", true},
  };
  ASSERT_TRUE(StdinIsConsole());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.empty() ? c.screen : c.line);
    std::thread typing = console_.TypeWhenReading(c.typed);
    LineScanner scanner = NewStdinScanner();
    const usererr::Result<std::string> read = ClearTextInputReader(scanner);
    typing.join();
    if (c.cancelled) {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().ExitCode(), usererr::ExitCode::Canceled);
    } else {
      ASSERT_TRUE(read.ok()) << read.error().Message();
      EXPECT_EQ(read.value(), c.line);
    }
    EXPECT_NE(console_.ScreenText().find(c.screen), std::string::npos) << console_.ScreenText();
    expectModesAsBefore();
  }
}

TEST_F(WindowsConsoleTest, AHiddenLineIsNotShownAndTheModeRestored) {
  struct Case {
    std::wstring typed;
    std::string line;
  };
  const Case cases[] = {
      {L"p\u00e4ssw\u00f6rd\U0001F600\r", "p\xc3\xa4ssw\xc3\xb6rd\xf0\x9f\x98\x80"},
      // Backspace takes the whole last character, all its bytes.
      {L"se\u20ac\x08"
       L"cret\r",
       "secret"},
      {L"  blanks kept \r", "  blanks kept "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const size_t shownBefore = shown_.str().size();
    std::thread typing = console_.TypeWhenReading(c.typed);
    LineScanner scanner = NewStdinScanner();
    const usererr::Result<std::string> read = ReadHiddenLine(scanner);
    typing.join();
    ASSERT_TRUE(read.ok()) << read.error().Message();
    EXPECT_EQ(read.value(), c.line);
    EXPECT_EQ(shown_.str().substr(shownBefore), "\n");
    expectModesAsBefore();
  }
  const std::string screen = console_.ScreenText();
  for (const char* typed : {"ssw", "secret", "cre", "blanks"}) {
    EXPECT_EQ(screen.find(typed), std::string::npos) << typed << " shown:\n" << screen;
  }
}

// Each event at a question (raw mode for a visible line, hidden input for
// a password) puts the console back, ends the line behind the prompt and
// ends the process by the event's signal: Ctrl+C by the interrupt (exit
// code 130), closing the window by hang-up (129), logging off and
// shutting down by terminate (143).
TEST_F(WindowsConsoleTest, EveryConsoleEventAtAQuestionRestoresTheConsoleAndEndsTheProcess) {
  struct Event {
    DWORD event;
    const char* name;
    int signal;
  };
  const Event events[] = {
      {CTRL_C_EVENT, "Ctrl+C", platform::kSignalInterrupt},
      {CTRL_BREAK_EVENT, "Ctrl+Break", platform::kSignalQuit},
      {CTRL_CLOSE_EVENT, "close", platform::kSignalHangup},
      {CTRL_LOGOFF_EVENT, "log off", platform::kSignalTerminate},
      {CTRL_SHUTDOWN_EVENT, "shut down", platform::kSignalTerminate},
  };
  const std::optional<ConsoleMode> saved = checkAndgetTerminalHandleForInput();
  ASSERT_TRUE(saved);
  for (const bool hidden : {false, true}) {
    for (const Event& e : events) {
      SCOPED_TRACE(std::string(e.name) + (hidden ? " at a password" : " at a visible question"));
      WriteAll(console_.OutFd(), "Question> ");
      const COORD atPrompt = cursor();
      ASSERT_FALSE(hidden ? EnableHiddenInputMode(*saved) : EnableRawMode(*saved));
      ASSERT_NE(console_.InputMode(), inputMode_);

      const platform::windows::ConsoleEventAnswer answer =
          platform::windows::AnswerConsoleEvent(e.event);
      EXPECT_TRUE(answer.handled);
      EXPECT_EQ(answer.endSignal, e.signal);
      expectModesAsBefore();
      // The line behind the prompt is ended.
      EXPECT_EQ(cursor().X, 0);
      EXPECT_EQ(cursor().Y, atPrompt.Y + 1);
      // The process would have ended here; the change is left registered.
      restoreConsoleMode(*saved);
    }
  }
}

// Ctrl+C pressed while the question appears, before its reader has the
// console in raw mode, comes as the console's interrupt event: it is held
// back and cancels the question as Ctrl+C typed at it does, with the
// console as before, instead of ending the process.
TEST_F(WindowsConsoleTest, CtrlCWhileTheQuestionAppearsCancelsIt) {
  // The prompt's output, during which the key is pressed.
  class InterruptedOutput : public console::Stream {
   public:
    void Write(std::string_view text) override {
      shown += text;
      answer = platform::windows::AnswerConsoleEvent(CTRL_C_EVENT);
    }
    theme::style::ColorProfile Profile() const override {
      return theme::style::ColorProfile::NoColor;
    }
    std::string shown;
    platform::windows::ConsoleEventAnswer answer;
  };
  InterruptedOutput output;
  bound_.UseStreams(&output, &shown_);
  Prompt question;
  question.Reader = ClearTextInputReader;
  question.PromptPrefix = "Trust";
  LineScanner scanner = NewStdinScanner();
  const usererr::Result<std::string> answer = question.ProcessInput(scanner);
  bound_.UseStreams(&shown_, &shown_);
  EXPECT_EQ(output.shown, "Trust> ");
  EXPECT_TRUE(output.answer.handled);
  EXPECT_EQ(output.answer.endSignal, 0);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().ExitCode(), usererr::ExitCode::Canceled);
  expectModesAsBefore();
}

// A question that catches the signals itself (the multiple choice) answers
// an interrupt; when the window closes and its reader does not get to it
// (blocked in a read), the event routine restores the console itself
// before the system ends the process.
TEST_F(WindowsConsoleTest, ClosingTheWindowRestoresTheConsoleWhenTheReaderDoesNot) {
  const std::optional<ConsoleMode> saved = checkAndgetTerminalHandleForInput();
  ASSERT_TRUE(saved);
  ASSERT_FALSE(EnableRawMode(*saved));
  {
    platform::SignalCatcher catcher;
    const platform::windows::ConsoleEventAnswer interrupt =
        platform::windows::AnswerConsoleEvent(CTRL_C_EVENT);
    EXPECT_TRUE(interrupt.handled);
    EXPECT_EQ(interrupt.endSignal, 0);
    EXPECT_EQ(catcher.Caught(), platform::kSignalInterrupt);
    EXPECT_NE(console_.InputMode(), inputMode_) << "the reader answers an interrupt";
  }
  {
    platform::SignalCatcher catcher;
    const platform::windows::ConsoleEventAnswer close =
        platform::windows::AnswerConsoleEvent(CTRL_CLOSE_EVENT);
    EXPECT_TRUE(close.handled);
    EXPECT_EQ(close.endSignal, platform::kSignalHangup);
    EXPECT_EQ(catcher.Caught(), platform::kSignalHangup);
    expectModesAsBefore();
  }
  restoreConsoleMode(*saved);
}

}  // namespace
}  // namespace zorv::input
