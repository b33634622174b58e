// Runs two command lines side by side, interleaved, and prints the medians of
// their wall times and the median of the per-pair ratios against a goal.
//
// Usage: zorv_bench_compare LABEL GOAL RUNS -- COMMAND... -- REFERENCE...
//
// Each repetition starts COMMAND and then REFERENCE as fresh processes with
// standard input and output on /dev/null (standard error too), in the
// environment of this program, and takes the time from start to exit. One
// warm-up pair runs first. A command that does not end with one of zorv's
// exit codes (0 to 3) ends the comparison with exit code 1. Prints one line:
//   LABEL: median A ms vs B ms, ratio R x (goal <= G x): met|MISSED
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

// Milliseconds from start to exit of the command, or a negative value when
// it could not be started or did not exit with code 0 to 3.
double timeOnce(const std::vector<std::string>& command) {
  const zorv::bench::RunSample run = zorv::bench::RunOnce(command);
  return run.exitCode >= 0 && run.exitCode <= 3 ? run.millis : -1;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 7 || args[3] != "--") {
    std::fprintf(stderr, "usage: %s LABEL GOAL RUNS -- COMMAND... -- REFERENCE...\n", argv[0]);
    return 2;
  }
  const std::string label = args[0];
  const double goal = std::atof(args[1].c_str());
  const int runs = std::max(1, std::atoi(args[2].c_str()));
  const auto split = std::find(args.begin() + 4, args.end(), "--");
  const std::vector<std::string> command(args.begin() + 4, split);
  const std::vector<std::string> reference(split == args.end() ? split : split + 1, args.end());
  if (command.empty() || reference.empty()) return 2;

  std::vector<double> a, b, ratios;
  timeOnce(command);
  timeOnce(reference);
  for (int i = 0; i < runs; ++i) {
    const double x = timeOnce(command);
    const double y = timeOnce(reference);
    if (x < 0 || y < 0) {
      std::fprintf(stderr, "%s: failed: %s\n", label.c_str(),
                   joined(x < 0 ? command : reference).c_str());
      return 1;
    }
    a.push_back(x);
    b.push_back(y);
    ratios.push_back(x / y);
  }
  const double ratio = Median(ratios);
  std::printf("%-44s median %7.3f ms vs %7.3f ms, ratio %5.2f x (goal <= %.2f x): %s\n",
              label.c_str(), Median(a), Median(b), ratio, goal, ratio <= goal ? "met" : "MISSED");
  return 0;
}
