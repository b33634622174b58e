#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/handle.h"

extern char** environ;

namespace zorv::platform {
namespace {

std::error_code errorOf(int number) { return {number, std::generic_category()}; }
std::error_code lastError() { return errorOf(errno); }

std::vector<pid_t>& startedChildren() {
  static std::vector<pid_t> pids;
  return pids;
}

// How a child's standard output is connected.
struct ChildStreams {
  int output = -1;  // a descriptor for standard output; -1 for the null device
  bool newSession = false;
};

#if !defined(ZORV_HAVE_SPAWN_ADDCLOSEFROM) && !defined(POSIX_SPAWN_CLOEXEC_DEFAULT)
// Where posix_spawn cannot be told to close the other descriptors: fork and
// exec, with the error of exec reported through a pipe closed by exec.
std::error_code forkAndExec(std::vector<char*>& args, const ChildStreams& streams, pid_t& pid) {
  int report[2];
  if (std::error_code ec = MakePipe(report)) return ec;
  UniqueFd readEnd(report[0]);
  UniqueFd writeEnd(report[1]);
  pid = ::fork();
  if (pid < 0) return lastError();
  if (pid == 0) {
    if (streams.newSession) ::setsid();
    const int devNull = ::open("/dev/null", O_RDWR);
    if (streams.output >= 0) ::dup2(streams.output, 1);
    for (int fd = 0; fd <= 2; ++fd) {
      if (fd != 1 || streams.output < 0) ::dup2(devNull, fd);
    }
    if (report[1] != 3) {
      ::dup2(report[1], 3);
      ::fcntl(3, F_SETFD, FD_CLOEXEC);
    }
    CloseDescriptorsFrom(4);
    ::signal(SIGPIPE, SIG_DFL);
    ::execvp(args[0], args.data());
    const int err = errno;
    [[maybe_unused]] const ssize_t written = ::write(3, &err, sizeof err);
    ::_exit(127);
  }
  writeEnd.Reset();
  int err = 0;
  ssize_t n = 0;
  do {
    n = ::read(readEnd.Get(), &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof err)) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return errorOf(err);
  }
  return {};
}
#endif

// Starts argv with standard input and error on the null device and nothing
// else of this process inherited.
std::error_code spawn(const std::vector<std::string>& argv, const ChildStreams& streams,
                      pid_t& pid) {
  if (argv.empty()) return errorOf(EINVAL);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
#if defined(ZORV_HAVE_SPAWN_ADDCLOSEFROM) || defined(POSIX_SPAWN_CLOEXEC_DEFAULT)
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    if (fd == 1 && streams.output >= 0) {
      posix_spawn_file_actions_adddup2(&actions, streams.output, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  short flags = POSIX_SPAWN_SETSIGDEF;
#if defined(ZORV_HAVE_SPAWN_ADDCLOSEFROM)
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#else
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
#if defined(POSIX_SPAWN_SETSID)
  if (streams.newSession) flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child gets the default action for SIGPIPE back: this process ignores
  // it so that a closed output stream cannot end it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, flags);
  const int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? std::error_code{} : errorOf(rc);
#else
  return forkAndExec(args, streams, pid);
#endif
}

}  // namespace

std::error_code StartDetached(const std::vector<std::string>& argv, ProcessId& id) {
  pid_t pid = -1;
  if (std::error_code ec = spawn(argv, ChildStreams{-1, true}, pid)) return ec;
  startedChildren().push_back(pid);
  id = pid;
  return {};
}

std::vector<std::string> SystemBrowserCommand(const std::string& url) {
#if defined(__APPLE__)
  return {"open", url};
#else
  return {"xdg-open", url};
#endif
}

void ReapEndedChildren() {
  std::erase_if(startedChildren(), [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

RunResult RunAndCapture(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  RunResult result;
  int pipeFds[2];
  if ((result.error = MakePipe(pipeFds))) return result;
  UniqueFd readEnd(pipeFds[0]);
  UniqueFd writeEnd(pipeFds[1]);
  pid_t pid = -1;
  result.error = spawn(argv, ChildStreams{writeEnd.Get(), false}, pid);
  writeEnd.Reset();
  if (result.error) return result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{readEnd.Get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  readEnd.Reset();
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    result.error = errorOf(ETIMEDOUT);
    return result;
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::error_code MakePipe(int fds[2]) {
#if defined(ZORV_HAVE_PIPE2)
  if (::pipe2(fds, O_CLOEXEC) != 0) return lastError();
#else
  if (::pipe(fds) != 0) return lastError();
  for (int i = 0; i < 2; ++i) ::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
#endif
  return {};
}

void CloseDescriptorsFrom(int first) {
#if defined(ZORV_HAVE_CLOSE_RANGE)
  if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
#endif
  long last = ::sysconf(_SC_OPEN_MAX);
  // A limit of "unlimited" or a huge one: close what a process plausibly has.
  if (last < 0 || last > 65536) last = 65536;
  for (int fd = first; fd < static_cast<int>(last); ++fd) ::close(fd);
}

std::size_t AddressSpaceBytes() {
  FILE* f = std::fopen("/proc/self/statm", "re");
  unsigned long pages = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace zorv::platform
