// zorv-sandbox: a local CLI server for trying zorv and for end-to-end tests.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "server.h"

namespace {

constexpr const char* kUsage =
    "usage: zorv-sandbox [--port N] [--tls] [--seed FILE] [--state-dir DIR] [--test-controls]\n"
    "                    [--log FILE]\n"
    "  --port N         port on 127.0.0.1 (default 8080; 0 picks a free one)\n"
    "  --tls            serve HTTPS with a new self-signed certificate; its CA file is\n"
    "                   written to the state folder and named on the second line\n"
    "  --seed FILE      users, global accounts and catalogue (default: the shipped seed)\n"
    "  --state-dir DIR  folder for the CA file (default: a temporary folder)\n"
    "  --test-controls  serve the test controls under /__sandbox/\n"
    "  --log FILE       append one line per request to FILE (\"-\": standard output);\n"
    "                   without it requests are not logged\n"
    "The first line of the output is the URL served.\n";

bool parsePort(const char* text, int& port) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || n < 0 || n > 65535) return false;
  port = static_cast<int>(n);
  return true;
}

// Fills the options and the request log's destination ("" for none, "-" for
// standard output) from the arguments; false (after a message) for bad ones.
bool parseArguments(int argc, char** argv, zorv::sandbox::Options& o, std::string& logPath) {
  o.port = 8080;
  o.testControls = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--tls") {
      o.tls = true;
    } else if (a == "--test-controls") {
      o.testControls = true;
    } else if (a == "--port" && hasValue) {
      if (!parsePort(argv[++i], o.port)) {
        std::fprintf(stderr, "zorv-sandbox: invalid port %s\n", argv[i]);
        return false;
      }
    } else if (a == "--seed" && hasValue) {
      o.seedFile = argv[++i];
    } else if (a == "--state-dir" && hasValue) {
      o.stateDir = argv[++i];
    } else if (a == "--log" && hasValue) {
      logPath = argv[++i];
    } else {
      std::fprintf(stderr, "zorv-sandbox: unknown or incomplete argument %s\n%s", a.c_str(),
                   kUsage);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  zorv::sandbox::Options options;
  std::string logPath;
  if (!parseArguments(argc, argv, options, logPath)) return 2;
  // Request lines go only where --log sends them, so that a sandbox started
  // in the user's own terminal leaves zorv's output alone. A log that can no
  // longer be written (a reader that went away) only ends the logging.
  static std::mutex logMutex;
  static std::FILE* logFile = nullptr;
  if (logPath == "-") {
    logFile = stdout;
  } else if (!logPath.empty()) {
    logFile = std::fopen(logPath.c_str(), "ae");
    if (logFile == nullptr) {
      std::fprintf(stderr, "zorv-sandbox: cannot open the log %s: %s\n", logPath.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  if (logFile != nullptr) {
    options.log = [](const std::string& line) {
      std::lock_guard lock(logMutex);
      if (logFile == nullptr) return;
      if (std::fprintf(logFile, "%s\n", line.c_str()) < 0 || std::fflush(logFile) != 0) {
        logFile = nullptr;
      }
    };
  }
  // Wait for the end signals in this thread only; the server threads inherit the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto started = zorv::sandbox::Server::Start(options);
  if (!started.ok()) {
    std::fprintf(stderr, "zorv-sandbox: %s\n", started.error().c_str());
    return 1;
  }
  auto& server = *started.value();
  {
    std::lock_guard lock(logMutex);
    std::printf("%s\n", server.Url().c_str());
    if (!server.CaFile().empty()) std::printf("CA file: %s\n", server.CaFile().c_str());
    std::fflush(stdout);
  }
  int received = 0;
  sigwait(&signals, &received);
  server.Stop();
  return 0;
}
