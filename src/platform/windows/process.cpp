#include "platform/process.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "platform/windows/spawn.h"
#include "platform/windows/wide.h"

namespace zorv::platform {

namespace windows {

std::error_code CreateWithStandardHandles(const std::vector<std::string>& argv, HANDLE in,
                                          HANDLE out, HANDLE err, DWORD flags,
                                          PROCESS_INFORMATION& process) {
  if (argv.empty()) return std::make_error_code(std::errc::invalid_argument);
  std::wstring commandLine = windows::Widen(WindowsCommandLine(argv));
  HANDLE inherited[3] = {in, out, err};
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return windows::LastError();
  const size_t count = out == err ? 2 : 3;
  if (!::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                   count * sizeof(HANDLE), nullptr, nullptr)) {
    const std::error_code ec = windows::LastError();
    ::DeleteProcThreadAttributeList(attributes);
    return ec;
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = in;
  startup.StartupInfo.hStdOutput = out;
  startup.StartupInfo.hStdError = err;
  startup.lpAttributeList = attributes;
  const BOOL ok =
      ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       flags | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr,
                       nullptr, &startup.StartupInfo, &process);
  const std::error_code ec = ok ? std::error_code{} : windows::LastError();
  ::DeleteProcThreadAttributeList(attributes);
  return ec;
}

}  // namespace windows

namespace {

std::vector<windows::UniqueHandle>& startedChildren() {
  static std::vector<windows::UniqueHandle> handles;
  return handles;
}

// The null device, inheritable, for a child's standard streams.
windows::UniqueHandle nullDevice(DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return windows::UniqueHandle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             &inherit, OPEN_EXISTING, 0, nullptr));
}

}  // namespace

std::error_code StartDetached(const std::vector<std::string>& argv, ProcessId& id) {
  windows::UniqueHandle in = nullDevice(GENERIC_READ);
  windows::UniqueHandle out = nullDevice(GENERIC_WRITE);
  if (!in.Valid() || !out.Valid()) return windows::LastError();
  PROCESS_INFORMATION process{};
  if (std::error_code ec = windows::CreateWithStandardHandles(
          argv, in.Get(), out.Get(), out.Get(), DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP,
          process)) {
    return ec;
  }
  ::CloseHandle(process.hThread);
  id = static_cast<ProcessId>(process.dwProcessId);
  startedChildren().emplace_back(process.hProcess);
  return {};
}

std::vector<std::string> SystemBrowserCommand(const std::string& url) {
  return {"rundll32", "url.dll,FileProtocolHandler", url};
}

void ReapEndedChildren() {
  std::erase_if(startedChildren(), [](const windows::UniqueHandle& h) {
    return ::WaitForSingleObject(h.Get(), 0) == WAIT_OBJECT_0;
  });
}

RunResult RunAndCapture(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  RunResult result;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readRaw = nullptr;
  HANDLE writeRaw = nullptr;
  if (!::CreatePipe(&readRaw, &writeRaw, &inherit, 0)) {
    result.error = windows::LastError();
    return result;
  }
  windows::UniqueHandle readEnd(readRaw);
  windows::UniqueHandle writeEnd(writeRaw);
  ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  windows::UniqueHandle in = nullDevice(GENERIC_READ);
  windows::UniqueHandle err = nullDevice(GENERIC_WRITE);
  PROCESS_INFORMATION process{};
  result.error = windows::CreateWithStandardHandles(argv, in.Get(), writeEnd.Get(), err.Get(),
                                                    CREATE_NO_WINDOW, process);
  writeEnd.Reset();
  if (result.error) return result;
  windows::UniqueHandle child(process.hProcess);
  ::CloseHandle(process.hThread);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool timedOut = false;
  char buffer[4096];
  for (;;) {
    DWORD available = 0;
    // Fails once the child and every copy of the write end are gone.
    if (!::PeekNamedPipe(readEnd.Get(), nullptr, 0, nullptr, &available, nullptr)) break;
    if (available > 0) {
      DWORD n = 0;
      if (!::ReadFile(readEnd.Get(), buffer, std::min<DWORD>(available, sizeof buffer), &n,
                      nullptr) ||
          n == 0) {
        break;
      }
      result.output.append(buffer, n);
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    ::Sleep(10);
  }
  if (timedOut) ::TerminateProcess(child.Get(), 1);
  ::WaitForSingleObject(child.Get(), INFINITE);
  if (timedOut) {
    result.error = std::make_error_code(std::errc::timed_out);
    return result;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(child.Get(), &code);
  result.exitStatus = static_cast<int>(code);
  return result;
}

std::error_code MakePipe(int fds[2]) {
  if (::_pipe(fds, 65536, _O_BINARY | _O_NOINHERIT) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

// No process here is made by fork: a started program inherits only the
// handles named for it.
void CloseDescriptorsFrom(int /*first*/) {}

std::size_t AddressSpaceBytes() { return 0; }

}  // namespace zorv::platform
