#include "platform/worker.h"

// psapi.h and shellapi.h need windows.h first.
// clang-format off
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/random.h"
#include "platform/windows/spawn.h"
#include "platform/windows/wide.h"

// A worker is this program started again with a hidden first argument that
// names the task, inside a Job Object that holds it to its memory and ends
// it when the parent closes the job. Its standard input is a pipe that
// carries a marker, then the request (a serving worker: requests one after
// another, each behind its processor time limit and its length); its
// results come back on its standard output; its error stream goes to the
// null device. The parent watches the worker's processor time and memory
// itself as well (Wine does not hold a job to its limits) and ends the job
// when it goes over either.
namespace zorv::platform {
namespace {

constexpr wchar_t kWorkerArgument[] = L"--zorv-internal-worker=";
constexpr wchar_t kMarkerVariable[] = L"ZORV_INTERNAL_WORKER_MARKER";
constexpr std::size_t kMarkerBytes = 16;

// How often the parent looks at the worker while it waits for results, and
// the worker at its own processor time.
constexpr DWORD kWatchMilliseconds = 5;

// Exit code of a worker that ended itself at its processor time limit.
constexpr DWORD kOutOfCpuExit = 0x7A0C;

// Exit code of a worker that called abort(). The C runtime's own code for
// it (3) is also an ordinary exit code, so the worker's handler of SIGABRT
// ends it with this one instead.
constexpr DWORD kAbortedExit = 0x7A0D;

// The name POSIX systems give SIGABRT, which the parent reports as well.
constexpr char kAbortedText[] = "Aborted";

extern "C" void OnAbort(int /*signal*/) { ::TerminateProcess(::GetCurrentProcess(), kAbortedExit); }

std::string hexOf(const unsigned char* bytes, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// The marker a worker must find both in its environment and first on its
// standard input; empty when the process was not started as a worker.
std::string markerOfThisProcess() {
  wchar_t value[64];
  const DWORD n = ::GetEnvironmentVariableW(kMarkerVariable, value, 64);
  if (n == 0 || n >= 64) return {};
  ::SetEnvironmentVariableW(kMarkerVariable, nullptr);
  return windows::Narrow(value, n);
}

bool startedAsWorkerFor(const char* name) {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr) return false;
  const std::wstring expected = kWorkerArgument + windows::Widen(name);
  const bool named = argc == 2 && expected == argv[1];
  ::LocalFree(argv);
  return named;
}

// Exactly n bytes from the pipe; false at its end or on an error.
bool readExactly(HANDLE in, void* data, std::size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    DWORD got = 0;
    const auto part = static_cast<DWORD>(std::min<std::size_t>(n, 1 << 20));
    if (!::ReadFile(in, p, part, &got, nullptr) || got == 0) return false;
    p += got;
    n -= got;
  }
  return true;
}

// All of data into the pipe; false when the reader is gone.
bool writeAll(HANDLE out, const char* data, std::size_t n) {
  while (n > 0) {
    DWORD done = 0;
    const auto part = static_cast<DWORD>(std::min<std::size_t>(n, 1 << 20));
    if (!::WriteFile(out, data, part, &done, nullptr) || done == 0) return false;
    data += done;
    n -= done;
  }
  return true;
}

// What the parent wrote on standard input, up to its end.
bool readAll(HANDLE in, std::string& data) {
  char buffer[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(in, buffer, sizeof buffer, &n, nullptr) || n == 0) {
      const DWORD error = ::GetLastError();
      return n == 0 &&
             (error == ERROR_BROKEN_PIPE || error == ERROR_SUCCESS || error == ERROR_HANDLE_EOF);
    }
    data.append(buffer, n);
  }
}

// Processor time used by the process, user and kernel, in 100 ns: what the
// system counts for the process or for its job, whichever is more (Wine
// counts only a process's own time for itself).
std::uint64_t processorTime(HANDLE process, HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  std::uint64_t jobTime = 0;
  if (job != nullptr && ::QueryInformationJobObject(job, JobObjectBasicAccountingInformation,
                                                    &accounting, sizeof accounting, nullptr)) {
    jobTime = static_cast<std::uint64_t>(accounting.TotalUserTime.QuadPart) +
              static_cast<std::uint64_t>(accounting.TotalKernelTime.QuadPart);
  }
  FILETIME created;
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return jobTime;
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return std::max(jobTime, ticks(kernel) + ticks(user));
}

// The worker's own watch on its processor time (100 ns): the system's
// count for the process itself is exact where the parent's view of it may
// lag far behind (Wine).
DWORD WINAPI watchProcessorTime(void* limit) {
  const std::uint64_t ticks = *static_cast<const std::uint64_t*>(limit);
  const HANDLE self = ::GetCurrentProcess();
  for (;;) {
    ::Sleep(kWatchMilliseconds * 2);
    if (processorTime(self, nullptr) > ticks) ::TerminateProcess(self, kOutOfCpuExit);
  }
}

// The processor time (100 ns) at which a serving worker's current request
// has used up its limit; 0 while it waits for one or has no limit.
std::atomic<std::uint64_t> requestCpuEnd{0};

// A serving worker's watch on its processor time, request by request.
DWORD WINAPI watchRequests(void* /*unused*/) {
  const HANDLE self = ::GetCurrentProcess();
  for (;;) {
    ::Sleep(kWatchMilliseconds * 2);
    const std::uint64_t end = requestCpuEnd.load();
    if (end != 0 && processorTime(self, nullptr) > end) ::TerminateProcess(self, kOutOfCpuExit);
  }
}

void prepareWorkerProcess() {
  // A crash ends the worker with its exception code; no dialog waits for
  // someone to close it.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  std::signal(SIGABRT, OnAbort);
}

int standardOutputDescriptor() {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime's descriptor for a handle
  return ::_open_osfhandle(reinterpret_cast<intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE)),
                           _O_BINARY | _O_WRONLY);
}

// A serving worker: after the marker, requests until the parent closes the
// pipe, each as its processor time limit (100 ns; 0: none), its length and
// its bytes.
[[noreturn]] void runServingWorker(WorkerTask task) {
  prepareWorkerProcess();
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  const std::string marker = markerOfThisProcess();
  std::string head(marker.size(), '\0');
  if (marker.empty() || !readExactly(in, head.data(), head.size()) || head != marker) {
    ExitWorker(2);
  }
  const int fd = standardOutputDescriptor();
  if (fd < 0) ExitWorker(2);
  const HANDLE watch = ::CreateThread(nullptr, 0, watchRequests, nullptr, 0, nullptr);
  if (watch == nullptr) ExitWorker(2);
  ::CloseHandle(watch);
  const HANDLE self = ::GetCurrentProcess();
  std::string request;
  for (;;) {
    std::uint64_t header[2] = {};  // the processor time limit, the length
    if (!readExactly(in, header, sizeof header)) ExitWorker(0);
    request.resize(header[1]);
    if (!readExactly(in, request.data(), request.size())) ExitWorker(2);
    if (header[0] > 0) requestCpuEnd.store(processorTime(self, nullptr) + header[0]);
    task(request, fd);
    requestCpuEnd.store(0);
  }
}

[[noreturn]] void runWorker(WorkerTask task) {
  prepareWorkerProcess();
  const std::string marker = markerOfThisProcess();
  std::string data;
  if (!readAll(::GetStdHandle(STD_INPUT_HANDLE), data) || data.size() < marker.size() ||
      data.compare(0, marker.size(), marker) != 0) {
    ExitWorker(2);
  }
  // After the marker: the processor time limit (0: none), then the request.
  static std::uint64_t cpuLimit = 0;
  if (data.size() < marker.size() + sizeof cpuLimit) ExitWorker(2);
  std::memcpy(&cpuLimit, data.data() + marker.size(), sizeof cpuLimit);
  const std::size_t start = marker.size() + sizeof cpuLimit;
  if (cpuLimit > 0) {
    const HANDLE watch = ::CreateThread(nullptr, 0, watchProcessorTime, &cpuLimit, 0, nullptr);
    if (watch == nullptr) ExitWorker(2);
    ::CloseHandle(watch);
  }
  const int fd = standardOutputDescriptor();
  if (fd < 0) ExitWorker(2);
  task(std::string_view(data).substr(start), fd);
  ExitWorker(0);
}

std::size_t privateBytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!::K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof counters)) {
    return 0;
  }
  return std::max<std::size_t>(counters.PrivateUsage, counters.PagefileUsage);
}

HANDLE asHandle(long long id) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the process handle kept as the worker's id
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(id));
}

// Whether this process is the worker for `name` that a parent of this
// program started.
bool isWorkerFor(const char* name) {
  return startedAsWorkerFor(name) && ::GetEnvironmentVariableW(kMarkerVariable, nullptr, 0) > 0 &&
         ::GetFileType(::GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE;
}

// A worker process as started: suspended no more, in its job, with the
// request pipe's write end and the results pipe's read end.
struct StartedWorker {
  windows::UniqueHandle job;
  windows::UniqueHandle process;
  windows::UniqueHandle requestWrite;
  windows::UniqueHandle resultRead;
  std::size_t memoryLimit = 0;  // what the job and the parent hold it to
  std::string marker;           // to be written first on its standard input
};

std::error_code startWorkerProcess(const WorkerLimits& limits, const char* task,
                                   StartedWorker& out) {
  std::wstring path(32768, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), 32768);
  if (length == 0 || length >= 32768) return windows::LastError();
  path.resize(length);

  windows::UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.Valid()) return windows::LastError();
  // The budget is on top of what this process uses now, as a copy of it
  // would start with on POSIX.
  if (limits.memoryBytes > 0) {
    out.memoryLimit = limits.memoryBytes + privateBytes(::GetCurrentProcess());
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (out.memoryLimit > 0) {
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = out.memoryLimit;
  }
  if (!::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &info,
                                 sizeof info)) {
    return windows::LastError();
  }

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE raw[4] = {};
  if (!::CreatePipe(&raw[0], &raw[1], &inherit, 1 << 16)) return windows::LastError();
  windows::UniqueHandle requestRead(raw[0]);
  windows::UniqueHandle requestWrite(raw[1]);
  if (!::CreatePipe(&raw[2], &raw[3], &inherit, 1 << 16)) return windows::LastError();
  windows::UniqueHandle resultRead(raw[2]);
  windows::UniqueHandle resultWrite(raw[3]);
  ::SetHandleInformation(requestWrite.Get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(resultRead.Get(), HANDLE_FLAG_INHERIT, 0);
  windows::UniqueHandle err(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          &inherit, OPEN_EXISTING, 0, nullptr));
  if (!err.Valid()) return windows::LastError();

  unsigned char nonce[kMarkerBytes];
  if (!FillRandom(nonce, sizeof nonce)) return std::make_error_code(std::errc::io_error);
  const std::string marker = hexOf(nonce, sizeof nonce);

  // The marker reaches the worker in its environment (set only while it
  // starts) and first on its standard input.
  ::SetEnvironmentVariableW(kMarkerVariable, windows::Widen(marker).c_str());
  PROCESS_INFORMATION process{};
  const std::error_code started = windows::CreateWithStandardHandles(
      {windows::Narrow(path), windows::Narrow(kWorkerArgument) + task}, requestRead.Get(),
      resultWrite.Get(), err.Get(), CREATE_SUSPENDED | CREATE_NO_WINDOW, process);
  ::SetEnvironmentVariableW(kMarkerVariable, nullptr);
  if (started) return started;
  windows::UniqueHandle child(process.hProcess);
  windows::UniqueHandle thread(process.hThread);
  if (!::AssignProcessToJobObject(job.Get(), child.Get())) {
    const std::error_code ec = windows::LastError();
    ::TerminateProcess(child.Get(), 1);
    return ec;
  }
  ::ResumeThread(thread.Get());
  out.job = std::move(job);
  out.process = std::move(child);
  out.requestWrite = std::move(requestWrite);
  out.resultRead = std::move(resultRead);
  out.marker = marker;
  return {};
}

}  // namespace

bool RegisterWorkerTask(const char* name, WorkerTask task) {
  if (isWorkerFor(name)) runWorker(task);
  return true;
}

bool RegisterServingWorkerTask(const char* name, WorkerTask task) {
  if (isWorkerFor(name)) runServingWorker(task);
  return true;
}

Worker::~Worker() {
  if (readFd_ >= 0) ::_close(readFd_);
  if (id_ > 0) Wait(true);
}

std::error_code Worker::Start(const WorkerLimits&, const std::function<void(int)>&, Worker&) {
  return std::make_error_code(std::errc::function_not_supported);
}

std::error_code Worker::Start(const WorkerLimits& limits, const std::function<void(int)>& /*body*/,
                              const char* task, const std::function<std::string()>& request,
                              Worker& out) {
  StartedWorker started;
  if (std::error_code ec = startWorkerProcess(limits, task, started)) return ec;
  out.limits_ = limits;
  out.limits_.memoryBytes = started.memoryLimit;
  out.job_ = started.job.Release();
  out.id_ = static_cast<long long>(reinterpret_cast<intptr_t>(started.process.Release()));
  out.readFd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(started.resultRead.Release()),
                                  _O_BINARY | _O_RDONLY);
  // The marker, the processor time limit, then the request. The worker
  // reads its whole request before it starts; one that ends early leaves
  // the rest unwritten, which its status then tells.
  const std::uint64_t cpuLimit = static_cast<std::uint64_t>(limits.cpuSeconds) * 10'000'000U;
  std::string text = started.marker;
  text.append(reinterpret_cast<const char*>(&cpuLimit), sizeof cpuLimit);
  text += request();
  writeAll(started.requestWrite.Get(), text.data(), text.size());
  return {};
}

std::error_code Worker::StartServing(const WorkerLimits& limits, const char* task, Worker& out) {
  StartedWorker started;
  if (std::error_code ec = startWorkerProcess(limits, task, started)) return ec;
  out.limits_ = limits;
  out.limits_.memoryBytes = started.memoryLimit;
  out.job_ = started.job.Release();
  out.id_ = static_cast<long long>(reinterpret_cast<intptr_t>(started.process.Release()));
  out.readFd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(started.resultRead.Release()),
                                  _O_BINARY | _O_RDONLY);
  if (!writeAll(started.requestWrite.Get(), started.marker.data(), started.marker.size())) {
    return std::make_error_code(std::errc::broken_pipe);
  }
  out.requestPipe_ = started.requestWrite.Release();
  return {};
}

std::error_code Worker::Send(std::string_view request, int cpuSeconds) {
  if (requestPipe_ == nullptr || id_ <= 0) return std::make_error_code(std::errc::broken_pipe);
  limits_.cpuSeconds = cpuSeconds;
  cpuAtRequest_ = processorTime(asHandle(id_), static_cast<HANDLE>(job_));
  const std::uint64_t header[2] = {static_cast<std::uint64_t>(cpuSeconds) * 10'000'000U,
                                   request.size()};
  if (!writeAll(static_cast<HANDLE>(requestPipe_), reinterpret_cast<const char*>(header),
                sizeof header) ||
      !writeAll(static_cast<HANDLE>(requestPipe_), request.data(), request.size())) {
    return std::make_error_code(std::errc::broken_pipe);
  }
  return {};
}

void Worker::Read(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes,
                  std::string& data, bool& timedOut, bool& tooMuch) {
  ReadAnswer(deadline, maxBytes, data, timedOut, tooMuch, nullptr);
}

bool Worker::ReadAnswer(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes,
                        std::string& data, bool& timedOut, bool& tooMuch,
                        const std::function<bool(std::string_view)>& complete) {
  timedOut = false;
  tooMuch = false;
  if (readFd_ < 0) return false;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime's descriptor is a handle
  const auto pipe = reinterpret_cast<HANDLE>(::_get_osfhandle(readFd_));
  const HANDLE process = asHandle(id_);
  const std::uint64_t cpuLimit = static_cast<std::uint64_t>(limits_.cpuSeconds) * 10'000'000U;
  char buffer[1 << 16];
  DWORD wait = 1;  // milliseconds until the next look
  for (;;) {
    DWORD available = 0;
    // Fails once the worker and every copy of the write end are gone.
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available > 0) {
      wait = 1;
      DWORD n = 0;
      if (!::ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr) ||
          n == 0) {
        break;
      }
      data.append(buffer, n);
      if (data.size() > maxBytes) {
        tooMuch = true;
        break;
      }
      if (complete && complete(data)) return true;
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    if (limits_.cpuSeconds > 0) {
      // What the request used: the count since it was sent.
      const std::uint64_t used = processorTime(process, static_cast<HANDLE>(job_));
      if (used > cpuAtRequest_ && used - cpuAtRequest_ > cpuLimit) {
        outOfCpu_ = true;
        break;
      }
    }
    if (limits_.memoryBytes > 0 && privateBytes(process) > limits_.memoryBytes) {
      outOfMemory_ = true;
      break;
    }
    // An anonymous pipe cannot be waited for: look again soon, sooner
    // while an answer has just been asked for or has just come in (a
    // serving worker's answers often take a millisecond or two).
    ::WaitForSingleObject(process, wait);
    wait = std::min<DWORD>(wait * 2, kWatchMilliseconds);
  }
  if (outOfCpu_ || outOfMemory_) ::TerminateJobObject(static_cast<HANDLE>(job_), 1);
  ::_close(readFd_);
  readFd_ = -1;
  return false;
}

WorkerStatus Worker::Wait(bool kill) {
  WorkerStatus result;
  if (id_ <= 0) return result;
  const HANDLE process = asHandle(id_);
  id_ = -1;
  if (requestPipe_ != nullptr) {
    ::CloseHandle(static_cast<HANDLE>(requestPipe_));
    requestPipe_ = nullptr;
  }
  if (kill) ::TerminateJobObject(static_cast<HANDLE>(job_), 1);
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  ::CloseHandle(static_cast<HANDLE>(job_));
  job_ = nullptr;
  result.outOfCpu = outOfCpu_;
  result.outOfMemory = outOfMemory_;
  if (kill || outOfCpu_ || outOfMemory_) {
    result.signalText = "terminated";
  } else if (code == kOutOfCpuExit) {
    result.outOfCpu = true;
    result.signalText = "processor time limit";
  } else if (code == kAbortedExit) {
    result.signalText = kAbortedText;
  } else if (code >= 0xC0000000U) {
    // An exception ended it (what a signal is on POSIX).
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    result.signalText = text;
  } else {
    result.exited = true;
    result.exitCode = static_cast<int>(code);
  }
  return result;
}

void ExitWorker(int code) { std::_Exit(code); }

}  // namespace zorv::platform
