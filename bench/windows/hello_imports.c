/* The second reference: hello.c importing the same Windows DLLs as zorv.exe
   (the calls are never made), so that the comparison shows what zorv's own
   start adds to Wine's loading of those DLLs. run.sh checks that the lists
   still match. */
#include <winsock2.h>
#include <windows.h>
#include <bcrypt.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <stdio.h>
#include <wincrypt.h>

int main(int argc, char** argv) {
  (void)argv;
  if (argc > 99) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    CertOpenSystemStoreA(0, "ROOT");
    MessageBoxA(NULL, "", "", 0);
    RegCloseKey(NULL);
    BCryptGenRandom(NULL, NULL, 0, 0);
    PathFileExistsA("");
    SHGetFolderPathA(NULL, 0, NULL, 0, NULL);
    CoTaskMemFree(NULL);
  }
  puts("hello");
  return 0;
}
