#include "protocol/osspecifics/browser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace zorv::osspecifics {
namespace {

UserAgentOpener& currentOpener() {
  static UserAgentOpener opener;
  return opener;
}

// Browsers started by this process; reaped once they have ended.
std::vector<pid_t>& startedChildren() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapEndedChildren() {
  auto& pids = startedChildren();
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Replaces "%s" by the address and "%%" by "%"; tells whether "%s" occurred.
std::string substitute(const std::string& word, const std::string& url, bool& used) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 1 < word.size()) {
      if (word[i + 1] == 's') {
        out += url;
        used = true;
        ++i;
        continue;
      }
      if (word[i + 1] == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
    }
    out.push_back(word[i]);
  }
  return out;
}

usererr::MaybeError openWithSystemBrowser(const std::string& url) {
  std::string lastError;
  for (const auto& argv : browserCommands(url, std::getenv("BROWSER"))) {
    auto started = startDetached(argv);
    if (started) return std::nullopt;
    lastError = started.error().Message();
  }
  return usererr::Error::Technical(lastError);
}

}  // namespace

std::vector<std::vector<std::string>> browserCommands(const std::string& url,
                                                      const char* browserVariable) {
  std::vector<std::vector<std::string>> commands;
  if (browserVariable != nullptr) {
    std::string list(browserVariable);
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::vector<std::string> words = splitWords(list.substr(start, end - start));
      if (!words.empty()) {
        bool used = false;
        for (auto& w : words) w = substitute(w, url, used);
        if (!used) words.push_back(url);
        commands.push_back(std::move(words));
      }
      start = end + 1;
    }
  }
  commands.push_back({"xdg-open", url});
  return commands;
}

usererr::Result<pid_t> startDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return usererr::Error::Technical(std::strerror(EINVAL));
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  // Nothing else of this process reaches the browser: not the connection to
  // the server, nor a descriptor a library opened without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The browser gets the default action for SIGPIPE back: this process
  // ignores it so that a closed output stream cannot end it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    return usererr::Error::Technical(argv[0] + ": " + std::strerror(rc));
  }
  startedChildren().push_back(pid);
  return pid;
}

usererr::MaybeError OpenInUserAgent(const std::string& url) {
  if (currentOpener()) return currentOpener()(url);
  return openWithSystemBrowser(url);
}

void SetOpenInUserAgent(UserAgentOpener opener) { currentOpener() = std::move(opener); }

void GiveBrowserTimeToOpen() {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  reapEndedChildren();
}

}  // namespace zorv::osspecifics
