#include "platform/worker.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/handle.h"
#include "platform/process.h"

namespace zorv::platform {

Worker::~Worker() {
  if (readFd_ >= 0) CloseDescriptor(readFd_);
  if (id_ > 0) Wait(true);
}

std::error_code Worker::Start(const WorkerLimits& limits, const std::function<void(int)>& body,
                              Worker& out) {
  int fds[2];
  if (std::error_code ec = MakePipe(fds)) return ec;
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = ::fork();
  if (pid < 0) return {errno, std::generic_category()};
  if (pid == 0) {
    readEnd.Reset();
    // The results go out on descriptor 3; the standard streams reach
    // nothing of the user's, and nothing else of this process (the
    // connection to the server, files) is within its reach.
    int fd = writeEnd.Release();
    if (fd != 3) {
      ::dup2(fd, 3);
      fd = 3;
    }
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
    }
    CloseDescriptorsFrom(4);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXCPU, SIGPIPE}) {
      ::signal(sig, SIG_DFL);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const auto cpu = static_cast<rlim_t>(limits.cpuSeconds);
    const rlimit cpuLimit{cpu, cpu + 1};
    ::setrlimit(RLIMIT_CPU, &cpuLimit);
    // Where the system does not tell the size of the address space, the
    // memory budget cannot be set above it and is left to the time budget.
    if (const std::size_t addressSpace = AddressSpaceBytes(); addressSpace > 0) {
      const auto memory = static_cast<rlim_t>(addressSpace + limits.memoryBytes);
      const rlimit memoryLimit{memory, memory};
      ::setrlimit(RLIMIT_AS, &memoryLimit);
    }
    body(fd);
    ExitWorker(0);
  }
  out.id_ = pid;
  out.readFd_ = readEnd.Release();
  return {};
}

std::error_code Worker::Start(const WorkerLimits& limits, const std::function<void(int)>& body,
                              const char* /*task*/, const std::function<std::string()>& /*request*/,
                              Worker& out) {
  return Start(limits, body, out);
}

bool RegisterWorkerTask(const char* /*name*/, WorkerTask /*task*/) { return true; }

bool RegisterServingWorkerTask(const char* /*name*/, WorkerTask /*task*/) { return true; }

std::error_code Worker::StartServing(const WorkerLimits& /*limits*/, const char* /*task*/,
                                     Worker& /*out*/) {
  return std::make_error_code(std::errc::function_not_supported);
}

std::error_code Worker::Send(std::string_view /*request*/, int /*cpuSeconds*/) {
  return std::make_error_code(std::errc::function_not_supported);
}

bool Worker::ReadAnswer(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes,
                        std::string& data, bool& timedOut, bool& tooMuch,
                        const std::function<bool(std::string_view)>& /*complete*/) {
  // No serving workers here: a worker's answer is all it writes.
  Read(deadline, maxBytes, data, timedOut, tooMuch);
  return false;
}

void Worker::Read(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes,
                  std::string& data, bool& timedOut, bool& tooMuch) {
  using Clock = std::chrono::steady_clock;
  timedOut = false;
  tooMuch = false;
  char buf[1 << 16];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{readFd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      timedOut = true;
      break;
    }
    const ssize_t n = ::read(readFd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > maxBytes) {
      tooMuch = true;
      break;
    }
  }
  CloseDescriptor(readFd_);
  readFd_ = -1;
}

WorkerStatus Worker::Wait(bool kill) {
  WorkerStatus result;
  if (id_ <= 0) return result;
  const auto pid = static_cast<pid_t>(id_);
  id_ = -1;
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.outOfCpu = result.signal == SIGXCPU;
    const char* name = ::strsignal(result.signal);
    result.signalText = name != nullptr ? std::string(name) : std::to_string(result.signal);
  }
  return result;
}

void ExitWorker(int code) { ::_exit(code); }

}  // namespace zorv::platform
