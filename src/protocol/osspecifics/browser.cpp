#include "protocol/osspecifics/browser.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/process.h"
#include "platform/system.h"

namespace zorv::osspecifics {
namespace {

UserAgentOpener& currentOpener() {
  static UserAgentOpener opener;
  return opener;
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
  // Windows opens addresses through the system's handler only.
  const char* variable = platform::OSName() == "windows" ? nullptr : std::getenv("BROWSER");
  for (const auto& argv : BrowserCommands(url, variable)) {
    auto started = StartDetached(argv);
    if (started) return std::nullopt;
    lastError = started.error().Message();
  }
  return usererr::Error::Technical(lastError);
}

}  // namespace

std::vector<std::vector<std::string>> BrowserCommands(const std::string& url,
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
  commands.push_back(platform::SystemBrowserCommand(url));
  return commands;
}

usererr::Result<platform::ProcessId> StartDetached(const std::vector<std::string>& argv) {
  platform::ProcessId id = 0;
  if (std::error_code ec = platform::StartDetached(argv, id)) {
    return usererr::Error::Technical(argv.empty() ? ec.message() : argv[0] + ": " + ec.message());
  }
  return id;
}

usererr::MaybeError OpenInUserAgent(const std::string& url) {
  if (currentOpener()) return currentOpener()(url);
  return openWithSystemBrowser(url);
}

void SetOpenInUserAgent(UserAgentOpener opener) { currentOpener() = std::move(opener); }

void GiveBrowserTimeToOpen() {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  platform::ReapEndedChildren();
}

}  // namespace zorv::osspecifics
