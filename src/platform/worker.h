#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <system_error>

// A worker process with a budget: it runs a part of this program's own work
// (a query of the JSON engine) in a copy of this process, sees nothing of it
// but one descriptor for its results, and ends when it exceeds its processor
// time or memory. POSIX makes it with fork and setrlimit. Windows has no
// fork: there a worker would be this program started again under a Job
// Object's limits, which is not built yet (HasWorkers() is false and callers
// do the work in-process).
namespace zorv::platform {

bool HasWorkers();

struct WorkerLimits {
  int cpuSeconds = 0;           // processor time; the worker ends by SIGXCPU past it
  std::size_t memoryBytes = 0;  // more memory than this process has now; 0: none
};

// How a worker ended.
struct WorkerStatus {
  bool exited = false;  // by exit (exitCode) rather than by a signal
  int exitCode = -1;
  bool outOfCpu = false;   // ended by its processor time limit
  int signal = 0;          // the signal that ended it, when not exited
  std::string signalText;  // the system's name of that signal
};

class Worker {
 public:
  Worker() = default;
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Starts the worker: body runs in it with the descriptor its results go to
  // and must end the worker with ExitWorker; nothing it does returns here.
  static std::error_code Start(const WorkerLimits& limits, const std::function<void(int)>& body,
                               Worker& out);

  // Reads what the worker writes into data until it closes its end, the
  // deadline passes (timedOut) or more than maxBytes arrived (tooMuch).
  void Read(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes, std::string& data,
            bool& timedOut, bool& tooMuch);

  // Waits for the worker's end; with `kill` ends it first.
  WorkerStatus Wait(bool kill);

 private:
  long long id_ = -1;
  int readFd_ = -1;
};

// Ends a worker at once with the exit code (no destructors, no buffers).
[[noreturn]] void ExitWorker(int code);

}  // namespace zorv::platform
