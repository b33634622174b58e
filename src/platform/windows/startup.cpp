#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include "platform/startup.h"
#include "platform/streams.h"
#include "platform/windows/wide.h"

namespace zorv::platform {

void PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::_get_osfhandle(fd) == -1 || ::_get_osfhandle(fd) == -2) {
      const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::_dup2(opened, fd);
        ::_close(opened);
      }
    }
  }
  // Bytes out as they are: no line-end translation on the standard streams.
  for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
  PrepareConsole();
}

std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 1; words != nullptr && i < count; ++i) out.push_back(windows::Narrow(words[i]));
  if (words != nullptr) ::LocalFree(words);
  return out;
}

}  // namespace zorv::platform
