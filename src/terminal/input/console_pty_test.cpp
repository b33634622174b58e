// Console input through a real pseudo-terminal: the prompt runs in a child
// process whose standard streams are the terminal, and the test types after
// the prompt has appeared, like a user.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "terminal/console/console.h"
#include "terminal/input/console.h"
#include "terminal/input/input.h"

namespace zorv::input {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

class PtyChild {
 public:
  // Runs `body` in a child on a new terminal; its text comes back through a
  // pipe when it ends.
  explicit PtyChild(const std::function<std::string()>& body) {
    int result[2];
    EXPECT_EQ(pipe(result), 0);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      close(result[0]);
      // The child's own console: the terminal on its standard descriptors.
      console::Console console;
      const console::Binding bound(console);
      const std::string text = body();
      WriteAll(result[1], text);
      _exit(0);
    }
    close(result[1]);
    result_ = result[0];
  }
  ~PtyChild() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(result_);
  }

  // Waits until the terminal shows `text`.
  bool Expect(const std::string& text) {
    const auto deadline = Clock::now() + kPatience;
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() > deadline || !readSome()) return false;
    }
    return true;
  }

  // Waits until the terminal's mode satisfies `check` (the child has
  // switched it and is waiting for keys).
  bool WaitForMode(const std::function<bool(const termios&)>& check) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (check(Mode())) return true;
      poll(nullptr, 0, 5);
    }
    return false;
  }

  termios Mode() const {
    termios mode{};
    tcgetattr(master_, &mode);
    return mode;
  }

  void Send(const std::string& keys) { WriteAll(master_, keys); }

  struct End {
    int status = -1;
    std::string result;
  };
  End Finish() {
    End end;
    const auto deadline = Clock::now() + kPatience;
    while (waitpid(pid_, &end.status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return end;
      readSome();
    }
    ended_ = true;
    while (readSome()) {
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(result_, buffer, sizeof buffer)) > 0)
      end.result.append(buffer, static_cast<size_t>(n));
    return end;
  }

  const std::string& Output() const { return output_; }

 private:
  bool readSome() {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) return !ended_;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int master_ = -1;
  int result_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string output_;
};

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

// Asks one question on the child's console and reports the answer or the
// error, and whether the console's mode is as before.
std::function<std::string()> ask(const Reader& reader, const std::string& prefix,
                                 const std::string& defaultValue, bool trim) {
  return [=] {
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    Prompt prompt{reader, prefix, defaultValue, "", trim, false, ""};
    LineScanner scanner = NewStdinScanner();
    usererr::Result<std::string> answer = prompt.ProcessInput(scanner);
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    const std::string mode = sameMode(before, after) ? "|restored" : "|changed";
    if (!answer.ok()) {
      return "ERR:" + std::to_string(usererr::ToInt(answer.error().ExitCode())) + ":" +
             answer.error().Message() + mode;
    }
    return "OK:" + *answer + mode;
  };
}

bool rawMode(const termios& mode) { return (mode.c_lflag & (ICANON | ECHO)) == 0; }
bool echoOff(const termios& mode) { return (mode.c_lflag & ECHO) == 0; }

TEST(ConsoleInputTest, VisibleLineIsEchoedAndEditable) {
  PtyChild child(ask(ClearTextInputReader, "Name", "", true));
  ASSERT_TRUE(child.Expect("Name> "));
  ASSERT_TRUE(child.WaitForMode(rawMode));
  child.Send("ab");
  ASSERT_TRUE(child.Expect("Name> ab"));
  child.Send(
      "\x7f"
      "c\x1b[Dx\x1b[H>\r");
  const PtyChild::End end = child.Finish();
  EXPECT_EQ(end.result, "OK:>axc|restored");
  EXPECT_NE(child.Output().find("\r\n"), std::string::npos);
}

TEST(ConsoleInputTest, DefaultIsShownAndTakenForAnEmptyLine) {
  PtyChild child(ask(ClearTextInputReader, "Format", "text", true));
  ASSERT_TRUE(child.Expect("Format [text]> "));
  ASSERT_TRUE(child.WaitForMode(rawMode));
  child.Send("\r");
  EXPECT_EQ(child.Finish().result, "OK:text|restored");
}

TEST(ConsoleInputTest, InterruptAndEndOfInputCancelWithEmptyText) {
  for (const std::string keys : {"\x03", "half typed\x03", "\x04"}) {
    PtyChild child(ask(ClearTextInputReader, "Name", "", true));
    ASSERT_TRUE(child.Expect("Name> "));
    ASSERT_TRUE(child.WaitForMode(rawMode));
    child.Send(keys);
    const PtyChild::End end = child.Finish();
    EXPECT_EQ(end.result, "ERR:3:|restored") << keys;
    // The next output starts on a fresh line.
    EXPECT_EQ(child.Output().substr(child.Output().size() - 2), "\r\n") << keys;
  }
}

TEST(ConsoleInputTest, AnInterruptWhileThePromptAppearsIsTheKey) {
  // Ctrl+C typed before the reader has the console: for a visible line it
  // cancels like the key, for a password it ends the process with the
  // console restored, like the key.
  const auto interruptedEarly = [](const Reader& reader) -> Reader {
    return [reader](LineScanner& scanner) {
      raise(SIGINT);
      return reader(scanner);
    };
  };
  PtyChild visible(ask(interruptedEarly(ClearTextInputReader), "Name", "", true));
  const PtyChild::End cancelled = visible.Finish();
  EXPECT_EQ(cancelled.result, "ERR:3:|restored");
  EXPECT_EQ(visible.Output().substr(visible.Output().size() - 2), "\r\n");

  PtyChild hidden(ask(interruptedEarly(PasswordReader), "Password", "", false));
  const PtyChild::End ended = hidden.Finish();
  ASSERT_TRUE(WIFSIGNALED(ended.status));
  EXPECT_EQ(WTERMSIG(ended.status), SIGINT);
  EXPECT_NE(hidden.Mode().c_lflag & ECHO, 0u);
}

TEST(ConsoleInputTest, PasswordIsNeverEchoed) {
  PtyChild child(ask(PasswordReader, "Password", "", false));
  ASSERT_TRUE(child.Expect("Password> "));
  ASSERT_TRUE(child.WaitForMode(echoOff));
  child.Send(" s3");
  child.Send(
      "\x7f"
      "cr\xc3\xa9t \r");
  const PtyChild::End end = child.Finish();
  EXPECT_EQ(end.result, "OK: scr\xc3\xa9t |restored");
  const std::string shown = child.Output().substr(child.Output().find("Password> ") + 10);
  EXPECT_EQ(shown, "\r\n");
}

TEST(ConsoleInputTest, PasswordEndOfInput) {
  struct Case {
    std::string keys;
    std::string result;
  };
  for (const Case& c :
       std::vector<Case>{{"\x04", "ERR:3:|restored"}, {"ab\x04", "OK:ab|restored"}}) {
    PtyChild child(ask(PasswordReader, "Password", "", false));
    ASSERT_TRUE(child.Expect("Password> "));
    ASSERT_TRUE(child.WaitForMode(echoOff));
    child.Send(c.keys);
    EXPECT_EQ(child.Finish().result, c.result) << c.keys;
  }
}

TEST(ConsoleInputTest, InterruptDuringPasswordEndsProcessWithEchoBackOn) {
  PtyChild child(ask(PasswordReader, "Password", "", false));
  ASSERT_TRUE(child.Expect("Password> "));
  ASSERT_TRUE(child.WaitForMode(echoOff));
  child.Send("sec\x03");
  const PtyChild::End end = child.Finish();
  ASSERT_TRUE(WIFSIGNALED(end.status));
  EXPECT_EQ(WTERMSIG(end.status), SIGINT);
  EXPECT_EQ(end.result, "");
  EXPECT_NE(child.Mode().c_lflag & ECHO, 0u);
  EXPECT_EQ(child.Output().find("sec"), std::string::npos);
}

TEST(ConsoleInputTest, BooleanPromptOnTheConsole) {
  struct Case {
    std::string keys;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"yes\r", "yes"},
      {"\r", "3:"},
      {"nein\r", "2:'nein' is not a valid response. Enter 'yes' or 'no'."}};
  for (const Case& c : cases) {
    PtyChild child([] {
      usererr::MaybeError error = BooleanPrompt("Do you trust this server?");
      return error ? std::to_string(usererr::ToInt(error->ExitCode())) + ":" + error->Message()
                   : "yes";
    });
    ASSERT_TRUE(child.Expect("Do you trust this server? [no]> "));
    ASSERT_TRUE(child.WaitForMode(rawMode));
    child.Send(c.keys);
    EXPECT_EQ(child.Finish().result, c.result) << c.keys;
    if (c.result != "yes") {
      // The error follows an empty line.
      EXPECT_EQ(child.Output().substr(child.Output().size() - 4), "\r\n\r\n") << c.keys;
    }
  }
}

}  // namespace
}  // namespace zorv::input
