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
// carries a marker, then the request; its results come back on its standard
// output; its error stream goes to the null device. The parent watches the
// worker's processor time and memory itself as well (Wine does not hold a
// job to its limits) and ends the job when it goes over either.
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

extern "C" void onAbort(int /*signal*/) { ::TerminateProcess(::GetCurrentProcess(), kAbortedExit); }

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

[[noreturn]] void runWorker(WorkerTask task) {
  // A crash ends the worker with its exception code; no dialog waits for
  // someone to close it.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  std::signal(SIGABRT, onAbort);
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
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime's descriptor for a handle
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE)),
                                   _O_BINARY | _O_WRONLY);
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

}  // namespace

bool RegisterWorkerTask(const char* name, WorkerTask task) {
  if (startedAsWorkerFor(name) && ::GetEnvironmentVariableW(kMarkerVariable, nullptr, 0) > 0 &&
      ::GetFileType(::GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE) {
    runWorker(task);
  }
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
  std::wstring path(32768, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), 32768);
  if (length == 0 || length >= 32768) return windows::LastError();
  path.resize(length);

  windows::UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job.Valid()) return windows::LastError();
  // The budget is on top of what this process uses now, as a copy of it
  // would start with on POSIX.
  out.limits_ = limits;
  if (limits.memoryBytes > 0) {
    out.limits_.memoryBytes = limits.memoryBytes + privateBytes(::GetCurrentProcess());
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (out.limits_.memoryBytes > 0) {
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = out.limits_.memoryBytes;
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
  const std::uint64_t cpuLimit = static_cast<std::uint64_t>(limits.cpuSeconds) * 10'000'000U;
  std::string text = marker;
  text.append(reinterpret_cast<const char*>(&cpuLimit), sizeof cpuLimit);
  text += request();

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
  requestRead.Reset();
  resultWrite.Reset();

  out.job_ = job.Release();
  out.id_ = static_cast<long long>(reinterpret_cast<intptr_t>(child.Release()));
  out.readFd_ =
      ::_open_osfhandle(reinterpret_cast<intptr_t>(resultRead.Release()), _O_BINARY | _O_RDONLY);
  // The worker reads its whole request before it starts; one that ends
  // early leaves the rest unwritten, which its status then tells.
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    const auto part = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
    if (!::WriteFile(requestWrite.Get(), text.data() + done, part, &n, nullptr) || n == 0) break;
    done += n;
  }
  return {};
}

void Worker::Read(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes,
                  std::string& data, bool& timedOut, bool& tooMuch) {
  timedOut = false;
  tooMuch = false;
  if (readFd_ < 0) return;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime's descriptor is a handle
  const auto pipe = reinterpret_cast<HANDLE>(::_get_osfhandle(readFd_));
  const HANDLE process = asHandle(id_);
  const std::uint64_t cpuLimit = static_cast<std::uint64_t>(limits_.cpuSeconds) * 10'000'000U;
  char buffer[1 << 16];
  for (;;) {
    DWORD available = 0;
    // Fails once the worker and every copy of the write end are gone.
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available > 0) {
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
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    if (limits_.cpuSeconds > 0 && processorTime(process, static_cast<HANDLE>(job_)) > cpuLimit) {
      outOfCpu_ = true;
      break;
    }
    if (limits_.memoryBytes > 0 && privateBytes(process) > limits_.memoryBytes) {
      outOfMemory_ = true;
      break;
    }
    ::WaitForSingleObject(process, kWatchMilliseconds);
  }
  if (outOfCpu_ || outOfMemory_) ::TerminateJobObject(static_cast<HANDLE>(job_), 1);
  ::_close(readFd_);
  readFd_ = -1;
}

WorkerStatus Worker::Wait(bool kill) {
  WorkerStatus result;
  if (id_ <= 0) return result;
  const HANDLE process = asHandle(id_);
  id_ = -1;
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
