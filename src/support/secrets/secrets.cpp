#include "support/secrets/secrets.h"

#if defined(__linux__)
#include <sys/prctl.h>
#elif !defined(_WIN32)
#include <sys/resource.h>
#endif

namespace zorv::secrets {

void Wipe(std::string& text) {
  // Writes through a volatile pointer are never left out as dead stores.
  text.resize(text.capacity());
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

void AppendWiping(std::string& text, char c) {
  if (text.size() == text.capacity()) {
    std::string larger;
    larger.reserve(text.capacity() * 2);
    larger.append(text);
    Wipe(text);
    text.swap(larger);
  }
  text.push_back(c);
}

bool KeepOutOfCoreDumps() {
#if defined(__linux__)
  return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#elif !defined(_WIN32)
  const rlimit none{0, 0};
  return ::setrlimit(RLIMIT_CORE, &none) == 0;
#else
  // Windows writes no core file of a process unless the user set up crash
  // dumps for it.
  return true;
#endif
}

bool KeptOutOfCoreDumps() {
#if defined(__linux__)
  return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
#elif !defined(_WIN32)
  rlimit limit{};
  return ::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0;
#else
  return false;
#endif
}

}  // namespace zorv::secrets
