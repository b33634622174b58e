#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

// A worker process with a budget: it runs a part of this program's own work
// (a query of the JSON engine) in a copy of this process, sees nothing of it
// but one descriptor for its results, and ends when it exceeds its processor
// time or memory. POSIX makes it with fork and setrlimit: the worker is a
// copy of this process and runs the body given to Start. Windows has no
// fork: there the worker is this program started again, inside a Job Object
// with the limits, and runs a task registered under a name on a request it
// reads from its standard input (its results go to its standard output).
namespace zorv::platform {

struct WorkerLimits {
  int cpuSeconds = 0;           // processor time; the worker ends by SIGXCPU past it
  std::size_t memoryBytes = 0;  // more memory than this process has now; 0: none
};

// How a worker ended.
struct WorkerStatus {
  bool exited = false;  // by exit (exitCode) rather than by a signal
  int exitCode = -1;
  bool outOfCpu = false;     // ended by its processor time limit
  bool outOfMemory = false;  // ended because it used more than its memory budget
  int signal = 0;            // the signal that ended it, when not exited
  std::string signalText;    // the system's name of that signal
};

// What a worker started again as a program (Windows) does: it gets the
// request and writes its results to resultFd, then ends with ExitWorker.
using WorkerTask = void (*)(std::string_view request, int resultFd);

// Registers `task` under `name`; call it from a static initializer of the
// file that defines the task. In a process that this program started as a
// worker for `name`, it runs the task there and then and ends the process:
// nothing of the program's own start-up (configuration, trace) runs in a
// worker. The worker is recognised by a hidden first argument together with
// a marker in its environment that must match what its parent writes first
// on its standard input; the argument alone is an ordinary (unknown) word of
// the command line. Returns true.
bool RegisterWorkerTask(const char* name, WorkerTask task);

// Registers `task` under `name` for a worker that answers requests one after
// another (Worker::StartServing): the task answers one request on resultFd
// and returns, and the worker waits for the next. Called and recognised as
// RegisterWorkerTask. Returns true.
bool RegisterServingWorkerTask(const char* name, WorkerTask task);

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

  // Starts a worker for work that both kinds of worker can do: a copy of
  // this process runs body (POSIX); a new process of this program runs the
  // registered task `task` on what request() returns (Windows; request is
  // only called there).
  static std::error_code Start(const WorkerLimits& limits, const std::function<void(int)>& body,
                               const char* task, const std::function<std::string()>& request,
                               Worker& out);

  // Starts a worker that answers requests one after another, each sent with
  // Send and read back with ReadAnswer: this program started once, inside
  // the limits, running the task registered with RegisterServingWorkerTask
  // on each request (Windows, where a worker costs a process start and all
  // the work that copying a process would have saved). The memory budget
  // holds for the worker's whole life. POSIX gives function_not_supported:
  // a copy of this process per request costs less there.
  static std::error_code StartServing(const WorkerLimits& limits, const char* task, Worker& out);

  // Sends a serving worker its next request, on which it may spend
  // cpuSeconds of processor time (0: no limit).
  std::error_code Send(std::string_view request, int cpuSeconds);

  // Reads what the worker writes into data until it closes its end, the
  // deadline passes (timedOut) or more than maxBytes arrived (tooMuch).
  void Read(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes, std::string& data,
            bool& timedOut, bool& tooMuch);

  // Reads an answer of a serving worker as Read does, and ends as well once
  // complete(data) holds: true then, and the worker waits for its next
  // request. Otherwise the worker has ended or must be ended (Wait).
  bool ReadAnswer(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes,
                  std::string& data, bool& timedOut, bool& tooMuch,
                  const std::function<bool(std::string_view)>& complete);

  // Waits for the worker's end; with `kill` ends it first.
  WorkerStatus Wait(bool kill);

 private:
  long long id_ = -1;  // the process id (POSIX); the process handle (Windows)
  int readFd_ = -1;
  // The Job Object and what Read watched itself: used only where the system
  // does not hold the worker to its limits (Windows).
  [[maybe_unused]] void* job_ = nullptr;
  WorkerLimits limits_;
  [[maybe_unused]] bool outOfCpu_ = false;
  [[maybe_unused]] bool outOfMemory_ = false;
  // A serving worker's request pipe, and its processor time when it was
  // sent the request it works on (Windows).
  [[maybe_unused]] void* requestPipe_ = nullptr;
  [[maybe_unused]] unsigned long long cpuAtRequest_ = 0;
};

// Ends a worker at once with the exit code (no destructors, no buffers).
[[noreturn]] void ExitWorker(int code);

}  // namespace zorv::platform
