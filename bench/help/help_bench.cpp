// Help pages drawn from the cached catalogue, side by side with `cat` of
// the cache file.
//
// Usage: zorv_bench_help ZORV HOME CACHEFILE ACTION QUALIFIEDTYPE [REPETITIONS]
//
// HOME is a home folder whose configuration points at a server that does
// not answer and whose cache holds the catalogue (run.sh prepares it). Each
// repetition starts, in turn and in a fresh process each,
//   cat CACHEFILE                       (output to /dev/null)
//   zorv --version                      (what start-up alone costs)
//   zorv help ACTION QUALIFIEDTYPE      (the help of one command)
//   zorv help all                       (every command)
// and takes the time from start to exit. The medians and their ratios to
// cat are printed; the goals are at most 8 x cat for the help of one
// command and 15 x cat for the command list.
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

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the program with output and error stream on /dev/null; the
// milliseconds from start to exit, negative on failure.
double timed(const std::vector<std::string>& args, char** env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s ZORV HOME CACHEFILE ACTION QUALIFIEDTYPE [REPETITIONS]\n",
                 argv[0]);
    return 2;
  }
  const std::string zorv = argv[1];
  const std::string home = argv[2];
  const std::string cache = argv[3];
  const int repetitions = argc > 6 ? std::atoi(argv[6]) : 31;

  // The home of the prepared run; everything else of the environment stays.
  std::vector<std::string> variables = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                        "XDG_CACHE_HOME=" + home + "/cache", "NO_COLOR=1"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 || v.rfind("ZORV_", 0) == 0) continue;
    variables.push_back(v);
  }
  std::vector<char*> env;
  for (std::string& v : variables) env.push_back(v.data());
  env.push_back(nullptr);

  const std::vector<std::vector<std::string>> runs = {
      {"cat", cache},
      {zorv, "--version"},
      {zorv, "help", argv[4], argv[5]},
      {zorv, "help", "all"},
  };
  const char* names[] = {"cat cache file", "zorv --version (start-up alone)",
                         "zorv help ACTION GROUP/OBJECT", "zorv help all"};
  std::vector<std::vector<double>> times(runs.size());
  for (const auto& run : runs) {  // warm the page cache and check each run works
    if (timed(run, env.data()) < 0) {
      std::fprintf(stderr, "failed: %s %s\n", run[0].c_str(), run[1].c_str());
      return 1;
    }
  }
  for (int i = 0; i < repetitions; ++i) {
    for (size_t r = 0; r < runs.size(); ++r) times[r].push_back(timed(runs[r], env.data()));
  }
  const double base = median(times[0]);
  std::printf("%d interleaved repetitions, medians:\n", repetitions);
  for (size_t r = 0; r < runs.size(); ++r) {
    const double m = median(times[r]);
    std::printf("  %-32s %8.3f ms  %6.2f x cat\n", names[r], m, base > 0 ? m / base : 0);
  }
  std::printf("goals: help of one command <= 8 x cat, help all <= 15 x cat\n");
  return 0;
}
