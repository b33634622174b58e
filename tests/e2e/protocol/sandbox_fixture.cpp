#include "sandbox_fixture.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zorv::e2e {
namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

SandboxServer::SandboxServer(bool tls) {
  sandbox::Options options;
  options.tls = tls;
  options.testControls = true;
  auto started = sandbox::Server::Start(options);
  if (!started.ok()) {
    startError_ = started.error();
    return;
  }
  server_ = std::move(started.value());
}

SandboxServer::~SandboxServer() {
  if (server_) server_->Stop();
}

json::Value SandboxServer::Control(const std::string& method, const std::string& path,
                                   const std::string& body) {
  std::string answer;
  CURL* c = curl_easy_init();
  const std::string url = URL() + "/__sandbox/" + path;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "POST") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  if (!CAFile().empty()) curl_easy_setopt(c, CURLOPT_CAINFO, CAFile().c_str());
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  EXPECT_EQ(rc, CURLE_OK) << url;
  EXPECT_LT(status, 300) << url << ": " << answer;
  if (answer.empty()) return {};
  auto parsed = json::Parse(answer);
  EXPECT_TRUE(parsed.ok()) << answer;
  return parsed.ok() ? parsed.value() : json::Value();
}

void SandboxServer::Fault(const std::string& rule) { Control("POST", "faults", rule); }

std::vector<json::Value> SandboxServer::NewRequests() {
  json::Value journal = Control("GET", "journal?since=" + std::to_string(seen_));
  std::vector<json::Value> out;
  if (const json::Value* list = journal.Find("requests")) {
    for (const auto& entry : list->Items()) {
      if (const json::Value* seq = entry.Find("sequence")) {
        seen_ = std::max<uint64_t>(seen_, static_cast<uint64_t>(seq->AsNumber()));
      }
      out.push_back(entry);
    }
  }
  return out;
}

std::string RunCapture(const std::vector<std::string>& argv, const std::string& input) {
  char inName[] = "/tmp/zorv-capture-in-XXXXXX";
  char outName[] = "/tmp/zorv-capture-out-XXXXXX";
  const int inFd = ::mkstemp(inName);
  const int outFd = ::mkstemp(outName);
  (void)!::write(inFd, input.data(), input.size());
  ::close(inFd);
  ::close(outFd);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inName, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outName, O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  std::string out;
  if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    FILE* f = std::fopen(outName, "rb");
    char buf[4096];
    size_t n = 0;
    while (f != nullptr && (n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    if (f != nullptr) std::fclose(f);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::remove(inName);
  std::remove(outName);
  return out;
}

}  // namespace zorv::e2e
