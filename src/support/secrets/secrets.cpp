#include "support/secrets/secrets.h"

#if defined(__linux__)
#include <sys/prctl.h>
#elif !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <algorithm>

namespace zorv::secrets {

void WipeBytes(void* data, size_t size) {
  // Writes through a volatile pointer are never left out as dead stores.
  volatile char* bytes = static_cast<char*>(data);
  for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}

void Wipe(std::string& text) {
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size());
  text.clear();
}

namespace {

// Makes room for `more` bytes, moving the text into a larger buffer and
// wiping the old one when it has to grow.
void reserveWiping(std::string& text, size_t more) {
  if (text.capacity() - text.size() >= more) return;
  std::string larger;
  larger.reserve(std::max(text.capacity() * 2, text.size() + more));
  larger.append(text);
  Wipe(text);
  text.swap(larger);
}

}  // namespace

void AppendWiping(std::string& text, char c) {
  reserveWiping(text, 1);
  text.push_back(c);
}

void AppendWiping(std::string& text, std::string_view more) {
  reserveWiping(text, more.size());
  text.append(more);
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
  return true;
#endif
}

}  // namespace zorv::secrets
