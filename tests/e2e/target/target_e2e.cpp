#include "target_e2e.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "client_state.h"

namespace zorv::e2e::target {

const json::Value& Member(const json::Value& object, const std::string& key) {
  static const json::Value null;
  const json::Value* v = object.IsObject() ? object.Find(key) : nullptr;
  return v != nullptr ? *v : null;
}

void TargetE2E::SetUp() {
  ASSERT_TRUE(sandbox_.Started()) << sandbox_.Banner();
  clientcommands::PrepareLogin(home_, sandbox_, "erin", "Sandbox-Erin-1", kDeepLabs, "Deep Labs");
  // The login stores the account with its GUID.
  json::Value cfg = config();
  cfg["TargetHierarchy"].Items()[0]["ID"] = json::Value(kDeepLabsGUID);
  writeConfig(cfg);
}

RunOutput TargetE2E::zorv(const std::vector<std::string>& args) const {
  return RunZorv(home_, args);
}

std::unique_ptr<PtySession> TargetE2E::pty(const std::vector<std::string>& args, int columns,
                                           int rows) const {
  return std::make_unique<PtySession>(ZorvBinary(), args, home_.Env(), columns, rows);
}

std::unique_ptr<PtySession> TargetE2E::ptyWithStty(const std::vector<std::string>& args) const {
  std::vector<std::string> shellArgs{
      "-c",
      R"(stty -a; echo '<<before'; "$@"; echo "rc=$?"; echo '>>after'; stty -a; echo '<<end')",
      "sh", ZorvBinary()};
  shellArgs.insert(shellArgs.end(), args.begin(), args.end());
  return std::make_unique<PtySession>("/bin/sh", shellArgs, home_.Env(), 100, 30);
}

void TargetE2E::expectSttyRestored(const PtySession& session) {
  const std::string& out = session.Output();
  const size_t before = out.find("<<before");
  const size_t after = out.find(">>after");
  const size_t end = out.find("<<end", after == std::string::npos ? 0 : after);
  ASSERT_NE(before, std::string::npos) << out;
  ASSERT_NE(after, std::string::npos) << out;
  ASSERT_NE(end, std::string::npos) << out;
  // The first output starts at the top; the echo of the shell's command
  // is not part of it.
  const std::string first = out.substr(0, before);
  const std::string second = out.substr(after + 9, end - after - 9);
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("icanon"), std::string::npos) << first;
  EXPECT_EQ(first.find("-icanon"), std::string::npos) << first;
}

namespace {

// The parent and the controlling terminal of a process, from /proc/PID/stat,
// which every process may read.
struct ProcessStat {
  int parent = -1;
  int terminal = 0;  // the kernel's tty_nr
};

std::optional<ProcessStat> processStat(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream all;
  all << file.rdbuf();
  const std::string text = all.str();
  const size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(nameEnd + 1));
  char state = 0;
  int group = 0;
  int session = 0;
  ProcessStat stat;
  rest >> state >> stat.parent >> group >> session >> stat.terminal;
  if (!rest) return std::nullopt;
  return stat;
}

bool descendsFromThisProcess(int pid) {
  for (int depth = 0; depth < 8 && pid > 1; ++depth) {
    const std::optional<ProcessStat> stat = processStat(pid);
    if (!stat) return false;
    if (stat->parent == getpid()) return true;
    pid = stat->parent;
  }
  return false;
}

// The pseudo-terminal device of a tty_nr (/dev/pts/N), or "".
std::string terminalPath(int ttyNr) {
  const unsigned major = (static_cast<unsigned>(ttyNr) >> 8) & 0xfff;
  const unsigned minor =
      (static_cast<unsigned>(ttyNr) & 0xff) | ((static_cast<unsigned>(ttyNr) >> 12) & 0xfff00);
  DIR* pts = opendir("/dev/pts");
  if (pts == nullptr) return "";
  std::string found;
  while (dirent* entry = readdir(pts)) {
    const std::string path = std::string("/dev/pts/") + entry->d_name;
    struct stat device {};
    if (stat(path.c_str(), &device) == 0 && S_ISCHR(device.st_mode) &&
        ::major(device.st_rdev) == major && ::minor(device.st_rdev) == minor) {
      found = path;
      break;
    }
  }
  closedir(pts);
  return found;
}

}  // namespace

int TargetE2E::zorvPid() const {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  int found = -1;
  while (dirent* entry = readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline("/proc/" + name + "/cmdline");
    std::string first;
    std::getline(cmdline, first, '\0');
    if (first != ZorvBinary()) continue;
    if (descendsFromThisProcess(std::stoi(name))) {
      found = std::stoi(name);
      break;
    }
  }
  closedir(proc);
  return found;
}

void TargetE2E::waitForRawMode() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const int pid = zorvPid();
    const std::optional<ProcessStat> stat = pid > 0 ? processStat(pid) : std::nullopt;
    const std::string path = stat ? terminalPath(stat->terminal) : "";
    if (!path.empty()) {
      const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
      termios mode{};
      const bool raw = fd >= 0 && tcgetattr(fd, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
      if (fd >= 0) close(fd);
      if (raw) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "zorv did not switch its console to raw mode";
}

json::Value TargetE2E::config() const {
  auto parsed = json::Parse(ReadFile(home_.ConfigFile()));
  return parsed.ok() ? *parsed : json::Value();
}

void TargetE2E::writeConfig(const json::Value& value) const {
  WriteFile(home_.ConfigFile(), json::Write(value, {.indent = 4, .htmlEscape = false}));
}

std::vector<std::string> TargetE2E::storedTarget() const {
  std::vector<std::string> items;
  const json::Value cfg = config();
  const json::Value& path = Member(cfg, "TargetHierarchy");
  if (!path.IsArray()) return items;
  for (const json::Value& item : path.Items()) {
    const std::string type = Member(item, "Type").AsString();
    items.push_back(type + ":" +
                    (type == "globalaccount" ? Member(item, "Subdomain").AsString()
                                             : Member(item, "ID").AsString()));
  }
  return items;
}

void TargetE2E::fault(const std::string& rule) const {
  const HttpResponse r = HttpRequest("POST", sandbox_.URL() + "/__sandbox/faults", rule,
                                     {{"Content-Type", "application/json"}});
  ASSERT_EQ(r.status, 201) << r.body;
}

std::vector<json::Value> TargetE2E::journal() const {
  const HttpResponse r = HttpRequest("GET", sandbox_.URL() + "/__sandbox/journal");
  auto parsed = json::Parse(r.body);
  if (!parsed.ok()) return {};
  return Member(*parsed, "requests").Items();
}

}  // namespace zorv::e2e::target
