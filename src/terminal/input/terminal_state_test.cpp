#include "terminal/input/terminal_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace zorv::input {
namespace {

struct Ending {
  int signal = 0;  // 0: the child exited
  int exitCode = -1;
  std::string written;
};

// Runs `body` in a child whose registered texts go to a pipe.
template <typename F>
Ending inChild(F body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Whatever the test runner ignored or blocked.
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  Ending ending;
  char buffer[256];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    ending.written.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
  return ending;
}

TEST(TerminalStateTest, SignalsUndoTheChangesNewestFirstAndEndTheProcess) {
  const struct {
    int signal;
    std::string written;
  } cases[] = {
      {SIGTERM, "[inner][outer]"},
      {SIGHUP, "[inner][outer]"},
      {SIGQUIT, "[inner][outer]"},
      {SIGINT, "[inner][outer](goes on)"},
  };
  for (const auto& c : cases) {
    const Ending ending = inChild([&](int out) {
      TerminalChange outer;
      outer.outputFd = out;
      outer.onSignal = "[outer]";
      outer.onInterrupt = "(goes on)";
      const TerminalChangeScope outerScope(outer);
      {
        TerminalChange gone = outer;
        gone.onSignal = "[gone]";
        const TerminalChangeScope goneScope(gone);
      }
      TerminalChange inner;
      inner.outputFd = out;
      inner.onSignal = "[inner]";
      const TerminalChangeScope innerScope(inner);
      raise(c.signal);
    });
    EXPECT_EQ(ending.signal, c.signal) << c.signal;
    EXPECT_EQ(ending.written, c.written) << c.signal;
  }
}

TEST(TerminalStateTest, EndBySignalUndoesAndEndsAsTheSignal) {
  const Ending ending = inChild([](int out) {
    TerminalChange change;
    change.outputFd = out;
    change.onSignal = "\r\n";
    const TerminalChangeScope scope(change);
    EndBySignal(SIGINT);
  });
  EXPECT_EQ(ending.signal, SIGINT);
  EXPECT_EQ(ending.written, "\r\n");
}

TEST(TerminalStateTest, ASignalIgnoredAtStartStaysIgnored) {
  const Ending ending = inChild([](int out) {
    signal(SIGHUP, SIG_IGN);
    TerminalChange change;
    change.outputFd = out;
    change.onSignal = "undone";
    const TerminalChangeScope scope(change);
    raise(SIGHUP);
    if (write(out, "went on", 7) != 7) _exit(2);
  });
  EXPECT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.exitCode, 0);
  EXPECT_EQ(ending.written, "went on");
}

}  // namespace
}  // namespace zorv::input
