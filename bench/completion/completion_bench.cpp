// TAB completion side by side with `cat` of the commands cache file.
//
// Usage:
//   zorv_bench_completion --prepare CATALOGUE
//       stores CATALOGUE (as the server delivers it) as the commands cache of
//       the default configuration of $HOME / $XDG_CACHE_HOME, and prints the
//       cache file path and an action with a qualified type of it;
//   zorv_bench_completion ZORV CACHE ACTION TYPE [REPETITIONS]
//       compares, in interleaved rounds, `cat CACHE` with two completion
//       requests of ZORV: the parameters of ACTION TYPE, and the qualified
//       types of ACTION. Each time is taken from process start to exit.
//       Medians, their ratios to cat and the peak resident memory of the
//       requests are printed with the goals: at most 8 x cat, at most the
//       cache file size + 8 MB. The exit code is 1 when a goal is missed.
//       With the catalogue read through the index beside the cache file,
//       a request costs about what `zorv --version` costs: the time goes to
//       starting the process (mapping and relocating the shared libraries),
//       not to the catalogue.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/run.h"
#include "command/encode.h"
#include "command/load.h"
#include "storage/file/storage.h"

extern char** environ;

namespace {

constexpr double kMaxRatio = 8.0;
constexpr long kRssAllowanceKiB = 8 * 1024;

struct Sample {
  double millis = -1;
  long maxRssKiB = 0;
};

// One run; a failed one (exit code other than 0) counts as no sample.
Sample run(const std::vector<std::string>& args) {
  const zorv::bench::RunSample r = zorv::bench::RunOnce(args);
  if (r.exitCode != 0) return {};
  return {r.millis, r.maxRssKiB};
}

int prepare(const std::string& cataloguePath) {
  std::ifstream in(cataloguePath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto metadata = zorv::command::LoadMetadata(zorv::command::PaddedText(text.str()));
  if (!metadata.ok()) {
    std::fprintf(stderr, "%s does not decode\n", cataloguePath.c_str());
    return 1;
  }
  auto stored = zorv::command::EncodeMetadata(*metadata);
  if (!stored.ok() || zorv::file::SetFileStorageLocations("")) return 1;
  const zorv::file::storage& storage = zorv::file::CliFilesStorage();
  storage.WriteMetadataCache(*stored);
  // The last command of the catalogue, as the one being completed.
  const auto& group = *metadata->Groups.rbegin();
  const auto& objectType = *group.second.ObjectTypes.rbegin();
  std::printf("%s %s %s/%s\n", storage.GetCommandsCacheFilePath().c_str(),
              objectType.second.Commands.begin()->first.c_str(), group.first.c_str(),
              objectType.first.c_str());
  return 0;
}

struct Series {
  const char* label;
  std::vector<std::string> args;
  std::vector<double> millis;
  long maxRssKiB = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--prepare") return prepare(argv[2]);
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s ZORV CACHE ACTION TYPE [REPETITIONS]\n", argv[0]);
    return 2;
  }
  const std::string zorv = argv[1], cache = argv[2], action = argv[3], type = argv[4];
  const int repetitions = argc > 5 ? std::max(1, std::atoi(argv[5])) : 31;
  struct stat st {};
  if (::stat(cache.c_str(), &st) != 0) {
    std::fprintf(stderr, "no cache file %s\n", cache.c_str());
    return 1;
  }
  const std::string request = "--autocomplete=ac:1:bash:";
  std::vector<Series> series{
      {"cat of the cache file       ", {"cat", cache}, {}, 0},
      {"parameters of one command   ", {zorv, action, type, request}, {}, 0},
      {"qualified types of an action", {zorv, action, request}, {}, 0},
  };
  for (Series& s : series) run(s.args);  // warms the page cache and the loader
  for (int i = 0; i < repetitions; ++i) {
    for (Series& s : series) {
      const Sample sample = run(s.args);
      if (sample.millis < 0) {
        std::fprintf(stderr, "%s failed\n", s.label);
        return 1;
      }
      s.millis.push_back(sample.millis);
      s.maxRssKiB = std::max(s.maxRssKiB, sample.maxRssKiB);
    }
  }
  const double cat = zorv::bench::Median(series[0].millis);
  const long budgetKiB = static_cast<long>(st.st_size / 1024) + kRssAllowanceKiB;
  bool met = true;
  std::printf("cache file %.1f MB, %d rounds, medians\n", static_cast<double>(st.st_size) / 1e6,
              repetitions);
  std::printf("  %s %8.3f ms\n", series[0].label, cat);
  for (size_t i = 1; i < series.size(); ++i) {
    const double m = zorv::bench::Median(series[i].millis);
    const bool fast = m <= kMaxRatio * cat;
    const bool small = series[i].maxRssKiB <= budgetKiB;
    met = met && fast && small;
    std::printf(
        "  %s %8.3f ms  ratio %5.2f x cat (goal <= %.0f: %s)  peak RSS %6ld KiB (goal <= "
        "%ld: %s)\n",
        series[i].label, m, m / cat, kMaxRatio, fast ? "met" : "MISSED", series[i].maxRssKiB,
        budgetKiB, small ? "met" : "MISSED");
  }
  return met ? 0 : 1;
}
