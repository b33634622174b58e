// Reading a command catalogue side by side with `cat FILE > /dev/null`.
//
// Usage: zorv_bench_catalogue_decode FILE [REPETITIONS]
//
// FILE is a catalogue as the server delivers it; its stored form (the
// commands cache file written after a download) is written next to it. For
// both, each repetition
//   - reads the file in a fresh process of this program, as one run of zorv
//     does, and takes the time inside that process (process start is not
//     part of it):
//       cache read:  map the file, load the catalogue with its definitions
//                    left for later, decode one definition (what every
//                    command run and completion request does);
//       full decode: read the file and decode every definition (what
//                    follows a download);
//   - starts `cat FILE` with its output on /dev/null and takes the time
//     from start to exit.
// Medians and their ratio are printed; the goal for the cache read is at
// most 5 x cat.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command/cache/mapped_file.h"
#include "command/encode.h"
#include "command/load.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool readFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  ::lseek(fd, 0, SEEK_SET);
  // Room for the parser's padding, so the text is parsed where it lies.
  out.reserve(static_cast<size_t>(size) + 64);
  out.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(done);
  return true;
}

// Decodes the definition of the last command, as a run decodes the one it
// executes.
bool someDefinition(const zorv::command::Metadata& metadata) {
  for (auto g = metadata.Groups.rbegin(); g != metadata.Groups.rend(); ++g) {
    for (auto o = g->second.ObjectTypes.rbegin(); o != g->second.ObjectTypes.rend(); ++o) {
      if (!o->second.Commands.empty()) return o->second.Commands.rbegin()->second.Get().ok();
    }
  }
  return false;
}

// Decodes every definition, as writing a downloaded catalogue does.
bool everyDefinition(const zorv::command::Metadata& metadata) {
  for (const auto& [groupName, group] : metadata.Groups) {
    for (const auto& [typeName, type] : group.ObjectTypes) {
      for (const auto& [action, command] : type.Commands) {
        if (!command.Get().ok()) return false;
      }
    }
  }
  return true;
}

// One run's reading of the file and prints the milliseconds it took:
// "load" reads it as the cache does (mapped, definitions left for later) and
// decodes one definition, as a command run or a completion request does;
// "decode" reads it and decodes every definition, as after a download.
int decodeOnce(const std::string& mode, const std::string& path) {
  const auto start = Clock::now();
  if (mode == "load") {
    zorv::command::PaddedText text;
    if (zorv::command::cache::MapFile(path, text)) return 1;
    auto metadata = zorv::command::LoadMetadata(text);
    if (!metadata.ok() || !someDefinition(*metadata)) return 1;
  } else {
    std::string text;
    if (!readFile(path, text)) return 1;
    auto metadata = zorv::command::LoadMetadata(zorv::command::PaddedText(std::move(text)));
    if (!metadata.ok() || !everyDefinition(*metadata)) return 1;
  }
  const double elapsed = millisSince(start);
  std::printf("%.6f\n", elapsed);
  std::fflush(stdout);
  // Leaves without tearing the records down, as a finished run may.
  ::_exit(0);
}

// Decodes the file in a fresh process of this program; the child's own
// measurement in milliseconds, or a negative value on failure.
double decodeInChild(const std::string& self, const std::string& mode, const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string option = "--decode-once";
  std::vector<char*> argv{const_cast<char*>(self.c_str()), option.data(),
                          const_cast<char*>(mode.c_str()), const_cast<char*>(path.c_str()),
                          nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  double elapsed = -1;
  if (spawned == 0) {
    char buffer[64] = {};
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) elapsed = std::atof(buffer);
  }
  ::close(fds[0]);
  return elapsed;
}

// Starts `cat FILE` with standard output on /dev/null; milliseconds from
// start to exit.
double catFile(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "cat";
  std::vector<char*> argv{program.data(), const_cast<char*>(path.c_str()), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  double elapsed = -1;
  if (posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) elapsed = millisSince(start);
  }
  posix_spawn_file_actions_destroy(&actions);
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool compare(const std::string& self, const char* label, const std::string& mode,
             const std::string& path, int repetitions) {
  std::vector<double> decode, cat;
  decodeInChild(self, mode, path);  // warms the page cache and the loader
  catFile(path);
  for (int i = 0; i < repetitions; ++i) {
    const double d = decodeInChild(self, mode, path);
    const double c = catFile(path);
    if (d < 0 || c < 0) {
      std::fprintf(stderr, "%s: decoding or cat of %s failed\n", label, path.c_str());
      return false;
    }
    decode.push_back(d);
    cat.push_back(c);
  }
  const double d = median(decode), c = median(cat);
  std::printf("%s median %7.3f ms   cat median %7.3f ms   ratio %5.2f x cat\n", label, d, c, d / c);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [REPETITIONS]\n", argv[0]);
    return 2;
  }
  if (argc == 4 && std::string(argv[1]) == "--decode-once") return decodeOnce(argv[2], argv[3]);
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  const std::string path = argv[1];
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;

  std::string text;
  if (!readFile(path, text)) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  auto metadata = zorv::command::LoadMetadata(zorv::command::PaddedText(text));
  if (!metadata.ok()) {
    std::fprintf(stderr, "%s does not decode: %s\n", path.c_str(),
                 metadata.error().Cause() ? metadata.error().Cause()->Message().c_str() : "");
    return 1;
  }
  const std::string stored = path + ".stored.json";
  {
    const auto encoded = zorv::command::EncodeMetadata(*metadata);
    if (!encoded.ok()) return 1;
    const std::string& form = *encoded;
    FILE* out = std::fopen(stored.c_str(), "wb");
    if (!out || std::fwrite(form.data(), 1, form.size(), out) != form.size()) {
      std::fprintf(stderr, "cannot write %s\n", stored.c_str());
      return 1;
    }
    std::fclose(out);
    std::printf("catalogue %zu bytes, stored form %zu bytes, %d repetitions\n", text.size(),
                form.size(), repetitions);
  }
  const bool ok = compare(self, "stored form, cache read  ", "load", stored, repetitions) &&
                  compare(self, "stored form, full decode ", "decode", stored, repetitions) &&
                  compare(self, "server form, cache read  ", "load", path, repetitions) &&
                  compare(self, "server form, full decode ", "decode", path, repetitions);
  return ok ? 0 : 1;
}
