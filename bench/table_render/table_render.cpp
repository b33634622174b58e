// Rendering a 10,000-row table side by side with `jq -r` doing the same
// extraction.
//
// Usage: zorv_bench_table_render [ROWS] [REPETITIONS] [SHAPES]
//
// Generates a body {"items":[...]} with ROWS rows (default 10,000) of six
// fields and writes it to a temporary file. Each repetition, in turn:
//   - zorv, one process: starts this program as a driver that reads the
//     file, decodes it, renders the table of all six columns and writes it to
//     /dev/null, exactly as one run of zorv renders a command's answer; the
//     time is taken from start to exit;
//   - jq, one process: `jq -r '.items[] | [.id, ...] | @tsv' FILE`, output
//     to /dev/null, from start to exit;
//   - the same two with column queries of other shapes that renderings use
//     ("(.id)", ".count | tostring", ...), answered without compiling;
//   - the same two with column queries only the query engine answers
//     (".id | ascii_downcase"), so both sides compile a program;
//   - in-process: the rendering alone, inside this process (programs
//     already compiled after the first repetition).
// SHAPES names the column shapes to compare (paths,native,engine; default
// all). Medians, the ratios zorv / jq and the peak resident memory of both
// processes are printed; the goals are a ratio of at most 1.0 and, from
// 100,000 rows, no more memory than jq.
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

#include "format/table/table.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kFields[] = {"id", "name", "region", "state", "count", "created"};

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string generateBody(size_t rows) {
  static const char* const regions[] = {"eu10", "us20", "ap21", "jp10"};
  static const char* const states[] = {"OK", "CREATING", "DELETING", "UPDATE_FAILED"};
  std::string body = "{\"items\":[";
  for (size_t i = 0; i < rows; ++i) {
    if (i > 0) body += ',';
    body += "{\"id\":\"" + std::to_string(100000000 + i * 7919) + "-4f1c-9a2b\"";
    body += ",\"name\":\"Subaccount n\\u00b0" + std::to_string(i) + " of the d\\u00e9mo\"";
    body += ",\"region\":\"" + std::string(regions[i % 4]) + "\"";
    body += ",\"state\":\"" + std::string(states[i % 4]) + "\"";
    body += ",\"count\":" + std::to_string(i * 37 % 100000);
    body += ",\"created\":" + std::to_string(1700000000000 + i * 1000);
    body += ",\"labels\":{\"team\":\"t" + std::to_string(i % 13) + "\"}}";
  }
  body += "]}";
  return body;
}

bool readFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return true;
}

enum class Shape { Paths, Native, Engine };

const char* const kShapeNames[] = {"paths", "native", "engine"};

std::vector<std::string> columnQueries(Shape shape) {
  std::vector<std::string> queries;
  for (const char* f : kFields) {
    const std::string path = "." + std::string(f);
    switch (shape) {
      case Shape::Paths:
        queries.push_back(path);
        break;
      case Shape::Native:
        queries.push_back(std::string(f) == "count"     ? path + " | tostring"
                          : std::string(f) == "created" ? "(" + path + " / 1000 | todate)"
                                                        : "(" + path + ")");
        break;
      case Shape::Engine:
        queries.push_back(path + " | tostring | ascii_downcase");
        break;
    }
  }
  return queries;
}

std::string renderTable(const std::string& body, const std::vector<std::string>& queries) {
  std::vector<zorv::format::table::Column> columns;
  for (size_t i = 0; i < queries.size(); ++i) columns.push_back({kFields[i], queries[i]});
  auto table = zorv::format::table::WriteOutputAsTable(body, ".items[]", columns);
  return table.ok() ? *table : std::string();
}

// The driver: one run's rendering of the file.
int drive(const std::string& path, Shape shape) {
  std::string body;
  if (!readFile(path, body)) return 1;
  const std::string table = renderTable(body, columnQueries(shape));
  if (table.empty()) return 1;
  size_t done = 0;
  while (done < table.size()) {
    const ssize_t n = ::write(1, table.data() + done, table.size() - done);
    if (n <= 0) return 1;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Runs a process with its output on /dev/null; the milliseconds from start
// to exit, or a negative number when it failed.
double timeProcess(std::vector<std::string> args, bool searchPath) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = searchPath
                          ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                          : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = millisSince(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// The peak resident memory in MiB of one run, as /usr/bin/time measures it:
// a child started from this process would also count this process's memory,
// which the kernel carries over into the child's peak when it starts.
double peakMiB(std::vector<std::string> args) {
  char out[] = "/tmp/zorv-table-render-rss-XXXXXX";
  const int fd = ::mkstemp(out);
  if (fd < 0) return -1;
  ::close(fd);
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", out});
  double mib = -1;
  if (timeProcess(args, false) >= 0) {
    if (FILE* f = std::fopen(out, "r")) {
      long kib = 0;
      if (std::fscanf(f, "%ld", &kib) == 1) mib = static_cast<double>(kib) / 1024;
      std::fclose(f);
    }
  }
  ::unlink(out);
  return mib;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string jqFilter(Shape shape) {
  std::string filter = ".items[] | [";
  const auto queries = columnQueries(shape);
  for (size_t i = 0; i < queries.size(); ++i) {
    filter += (i > 0 ? ", (" : "(") + queries[i] + ")";
  }
  return filter + "] | @tsv";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--drive") {
    for (int shape = 0; shape < 3; ++shape) {
      if (argv[3] == std::string(kShapeNames[shape])) return drive(argv[2], Shape(shape));
    }
    return 1;
  }
  const size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 21;
  const std::string shapes = argc > 3 ? argv[3] : "paths,native,engine";

  const std::string body = generateBody(rows);
  char path[] = "/tmp/zorv-table-render-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0 || ::write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size())) {
    std::fprintf(stderr, "cannot write the body\n");
    return 1;
  }
  ::close(fd);
  const std::string self = argv[0];
  std::printf("body: %zu rows, %.1f MB; %d repetitions; medians in ms\n", rows,
              static_cast<double>(body.size()) / 1e6, repetitions);

  bool failed = false;
  for (const Shape shape : {Shape::Paths, Shape::Native, Shape::Engine}) {
    if (shapes.find(kShapeNames[static_cast<int>(shape)]) == std::string::npos) continue;
    std::vector<double> zorv, jq, inProcess;
    const auto queries = columnQueries(shape);
    for (int i = 0; i < repetitions; ++i) {
      zorv.push_back(
          timeProcess({self, "--drive", path, kShapeNames[static_cast<int>(shape)]}, false));
      jq.push_back(timeProcess({"jq", "-r", jqFilter(shape), path}, true));
      const auto start = Clock::now();
      failed |= renderTable(body, queries).empty();
      inProcess.push_back(millisSince(start));
    }
    failed |= *std::min_element(zorv.begin(), zorv.end()) < 0 ||
              *std::min_element(jq.begin(), jq.end()) < 0;
    const double z = median(zorv), j = median(jq);
    static const char* const kTitles[] = {
        "as member paths, e.g. .id", "of other common shapes, e.g. (.id), .created / 1000 | todate",
        "that only the query engine answers, e.g. .id | tostring | ascii_downcase"};
    std::printf("\ncolumns %s\n", kTitles[static_cast<int>(shape)]);
    std::printf(
        "  zorv process   %8.1f\n  jq -r process  %8.1f\n  ratio          %8.2f   goal <= 1.0 %s\n",
        z, j, z / j, z / j <= 1.0 ? "met" : "MISSED");
    const double zr = peakMiB({self, "--drive", path, kShapeNames[static_cast<int>(shape)]});
    const double jr = peakMiB({"/usr/bin/jq", "-r", jqFilter(shape), path});
    // The memory goal holds for large answers, where the answer and not the
    // program's own size makes the difference.
    if (rows >= 100000) {
      std::printf("  peak RSS, MiB  %8.1f zorv, %.1f jq   goal <= jq's %s\n", zr, jr,
                  zr <= jr ? "met" : "MISSED");
    } else {
      std::printf("  peak RSS, MiB  %8.1f zorv, %.1f jq\n", zr, jr);
    }
    std::printf("  in-process     %8.1f (rendering alone, programs compiled)\n", median(inProcess));
  }
  ::unlink(path);
  if (failed) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  return 0;
}
