// A small Windows program with which the end-to-end suite looks at what
// zorv.exe left in the system, independently of zorv itself:
//   wincheck credential TARGET  the generic credential named TARGET: its user
//                               name, persistence and secret, one per line;
//                               exit code 3 when there is none
//   wincheck folders            the roaming and the local application data
//                               folders of the user
// Output is UTF-8. Exit code 1 for any other failure.
#include <windows.h>
// wincred.h and shlobj.h need windows.h before them.
#include <shlobj.h>
#include <wincred.h>

#include <string>

namespace {

std::string narrow(const wchar_t* text) {
  if (text == nullptr) return "";
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string out(static_cast<size_t>(n - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

void write(const std::string& text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

int credential(const wchar_t* target) {
  PCREDENTIALW found = nullptr;
  if (!::CredReadW(target, CRED_TYPE_GENERIC, 0, &found)) {
    const DWORD error = ::GetLastError();
    write(error == ERROR_NOT_FOUND ? "not found\n" : "error " + std::to_string(error) + "\n");
    return error == ERROR_NOT_FOUND ? 3 : 1;
  }
  write("target=" + narrow(found->TargetName) + "\n");
  write("user=" + narrow(found->UserName) + "\n");
  write("type=" + std::to_string(found->Type) + "\n");
  write("persist=" + std::to_string(found->Persist) + "\n");
  write(
      "secret=" +
      std::string(reinterpret_cast<const char*>(found->CredentialBlob), found->CredentialBlobSize) +
      "\n");
  ::CredFree(found);
  return 0;
}

int folder(const char* name, const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  if (FAILED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) return 1;
  write(std::string(name) + "=" + narrow(path) + "\n");
  ::CoTaskMemFree(path);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"credential" && argc == 3) return credential(argv[2]);
  if (command == L"folders" && argc == 2) {
    return folder("roaming", FOLDERID_RoamingAppData) | folder("local", FOLDERID_LocalAppData);
  }
  write("usage: wincheck credential TARGET | wincheck folders\n");
  return 1;
}
