#pragma once

// A real console for tests of the console code: a pseudo console (which
// needs no window, so it works under Wine and in CI) that the test process
// attaches to, with keys typed into its input buffer and its screen read
// back.

#include <fcntl.h>
#include <io.h>

#include <string>
#include <string_view>
#include <thread>

#include "platform/windows/wide.h"

namespace zorv::platform::windows {

// A process can only attach to a console that another process has: the
// test program is started as that first process with this word on its
// command line, and it only waits until the test has attached and ends it.
inline constexpr std::wstring_view kConsoleHolderWord = L"--zorv-test-console-holder";

inline const bool kIsConsoleHolder = [] {
  if (std::wstring_view(::GetCommandLineW()).find(kConsoleHolderWord) == std::wstring_view::npos) {
    return false;
  }
  ::Sleep(INFINITE);
  return true;
}();

class TestConsole {
 public:
  TestConsole(short columns, short rows) {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    create_ = reinterpret_cast<CreateFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "CreatePseudoConsole")));
    close_ = reinterpret_cast<CloseFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "ClosePseudoConsole")));
    if (create_ == nullptr || close_ == nullptr) {
      problem_ = "this system has no pseudo consoles";
      return;
    }
    HANDLE inputRead = nullptr;
    HANDLE outputWrite = nullptr;
    if (!::CreatePipe(&inputRead, &inputWrite_, nullptr, 0) ||
        !::CreatePipe(&outputRead_, &outputWrite, nullptr, 0)) {
      problem_ = "CreatePipe failed";
      return;
    }
    const HRESULT created = create_(COORD{columns, rows}, inputRead, outputWrite, 0, &console_);
    // The console holds its own copies.
    ::CloseHandle(inputRead);
    ::CloseHandle(outputWrite);
    if (FAILED(created)) {
      problem_ = "CreatePseudoConsole failed";
      return;
    }
    // The console blocks when what it shows is not read.
    drain_ = std::thread([pipe = outputRead_] {
      char buffer[4096];
      DWORD n = 0;
      while (::ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      }
    });
    if (!attach()) return;
    input_ = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    screen_ = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (input_ == INVALID_HANDLE_VALUE || screen_ == INVALID_HANDLE_VALUE) {
      problem_ = "CONIN$ or CONOUT$ cannot be opened";
      return;
    }
    // The C runtime's descriptors own the handles from here on.
    inFd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(input_), _O_RDONLY | _O_BINARY);
    outFd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(screen_), _O_WRONLY | _O_BINARY);
    if (inFd_ < 0 || outFd_ < 0) problem_ = "no descriptors for the console";
  }

  ~TestConsole() {
    if (inFd_ >= 0) ::_close(inFd_);
    if (outFd_ >= 0) ::_close(outFd_);
    if (attached_) {
      ::FreeConsole();
      ::SetStdHandle(STD_INPUT_HANDLE, savedIn_);
      ::SetStdHandle(STD_OUTPUT_HANDLE, savedOut_);
      ::SetStdHandle(STD_ERROR_HANDLE, savedErr_);
    }
    if (console_ != nullptr) close_(console_);
    if (inputWrite_ != nullptr) ::CloseHandle(inputWrite_);
    if (drain_.joinable()) drain_.join();
    if (outputRead_ != nullptr) ::CloseHandle(outputRead_);
  }

  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;

  // Empty when the console is ready; else why there is none.
  const std::string& Problem() const { return problem_; }

  int InFd() const { return inFd_; }
  int OutFd() const { return outFd_; }
  HANDLE Input() const { return input_; }
  HANDLE Screen() const { return screen_; }

  DWORD InputMode() const {
    DWORD mode = 0;
    ::GetConsoleMode(input_, &mode);
    return mode;
  }
  DWORD ScreenMode() const {
    DWORD mode = 0;
    ::GetConsoleMode(screen_, &mode);
    return mode;
  }

  // Types the text: each character is pressed and let go; a carriage
  // return is Enter, 0x03 Ctrl+C, 0x08 Backspace.
  void Type(std::wstring_view text) const {
    for (const wchar_t c : text) {
      for (const BOOL down : {TRUE, FALSE}) Put(Key(c, down));
    }
  }

  // Types the text from a thread of its own once a reader has switched
  // line input off (as a user types after the question appears): Ctrl+C
  // typed before would be the console's interrupt event.
  std::thread TypeWhenReading(std::wstring text) const {
    return std::thread([this, text = std::move(text)] {
      for (int i = 0; i < 2000 && (InputMode() & ENABLE_LINE_INPUT) != 0; ++i) ::Sleep(5);
      Type(text);
    });
  }

  // One input event into the console's buffer.
  void Put(const INPUT_RECORD& record) const {
    DWORD written = 0;
    ::WriteConsoleInputW(input_, &record, 1, &written);
  }

  static INPUT_RECORD Key(wchar_t c, BOOL down, WORD virtualKey = 0) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = down;
    key.wRepeatCount = 1;
    key.uChar.UnicodeChar = c;
    key.wVirtualKeyCode = virtualKey;
    if (virtualKey == 0) {
      switch (c) {
        case L'\r':
          key.wVirtualKeyCode = VK_RETURN;
          break;
        case 0x08:
          key.wVirtualKeyCode = VK_BACK;
          break;
        case 0x03:
          key.wVirtualKeyCode = 'C';
          key.dwControlKeyState = LEFT_CTRL_PRESSED;
          break;
        default:
          break;
      }
    }
    return record;
  }

  // The text of the screen's rows up to the cursor's, each without the
  // blanks at its end, one line end after each.
  std::string ScreenText() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(screen_, &info)) return {};
    std::wstring text;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ::ReadConsoleOutputCharacterW(screen_, row.data(), static_cast<DWORD>(row.size()),
                                    COORD{0, y}, &read);
      row.resize(read);
      while (!row.empty() && row.back() == L' ') row.pop_back();
      text += row + L'\n';
    }
    return Narrow(text);
  }

 private:
  using CreateFn = HRESULT(WINAPI*)(COORD, HANDLE, HANDLE, DWORD, void**);
  using CloseFn = void(WINAPI*)(void*);

  // Starts the holder on the console, attaches to the console and ends the
  // holder.
  bool attach() {
    // PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, which older headers lack.
    constexpr DWORD_PTR kPseudoConsoleAttribute = 0x00020016;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string storage(size, '\0');
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size) ||
        !::UpdateProcThreadAttribute(attributes, 0, kPseudoConsoleAttribute, console_,
                                     sizeof console_, nullptr, nullptr)) {
      problem_ = "the pseudo console attribute cannot be set";
      return false;
    }
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + std::wstring(kConsoleHolderWord);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION holder{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                                          EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                          &startup.StartupInfo, &holder);
    ::DeleteProcThreadAttributeList(attributes);
    if (!started) {
      problem_ = "the console's first process cannot be started";
      return false;
    }
    savedIn_ = ::GetStdHandle(STD_INPUT_HANDLE);
    savedOut_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    savedErr_ = ::GetStdHandle(STD_ERROR_HANDLE);
    ::FreeConsole();
    // The holder is attached once it has started.
    for (int i = 0; i < 1000 && !attached_; ++i) {
      attached_ = ::AttachConsole(holder.dwProcessId) != 0;
      if (!attached_) ::Sleep(10);
    }
    ::TerminateProcess(holder.hProcess, 0);
    ::WaitForSingleObject(holder.hProcess, INFINITE);
    ::CloseHandle(holder.hThread);
    ::CloseHandle(holder.hProcess);
    if (!attached_) problem_ = "AttachConsole failed";
    return attached_;
  }

  CreateFn create_ = nullptr;
  CloseFn close_ = nullptr;
  void* console_ = nullptr;
  HANDLE inputWrite_ = nullptr;
  HANDLE outputRead_ = nullptr;
  std::thread drain_;
  bool attached_ = false;
  HANDLE savedIn_ = nullptr;
  HANDLE savedOut_ = nullptr;
  HANDLE savedErr_ = nullptr;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  int inFd_ = -1;
  int outFd_ = -1;
  std::string problem_;
};

}  // namespace zorv::platform::windows
