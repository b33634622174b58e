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

#include "../common/run.h"

extern char** environ;

namespace {

using zorv::bench::Median;

// Milliseconds from start to exit, negative unless it exited with 0.
double timed(const std::vector<std::string>& args, char** env) {
  const zorv::bench::RunSample run = zorv::bench::RunOnce(args, env);
  return run.exitCode == 0 ? run.millis : -1;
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
  const double base = Median(times[0]);
  std::printf("%d interleaved repetitions, medians:\n", repetitions);
  for (size_t r = 0; r < runs.size(); ++r) {
    const double m = Median(times[r]);
    std::printf("  %-32s %8.3f ms  %6.2f x cat\n", names[r], m, base > 0 ? m / base : 0);
  }
  std::printf("goals: help of one command <= 8 x cat, help all <= 15 x cat\n");
  return 0;
}
