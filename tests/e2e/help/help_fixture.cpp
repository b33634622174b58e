#include "help_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zorv::e2e::help {

std::unique_ptr<Sandbox> HelpE2E::sandbox_;

void HelpE2E::SetUpTestSuite() { sandbox_ = std::make_unique<Sandbox>(); }
void HelpE2E::TearDownTestSuite() { sandbox_.reset(); }

void HelpE2E::SetUp() { ASSERT_TRUE(sandbox_->Started()) << sandbox_->Banner(); }

RunOutput HelpE2E::zorv(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& extraEnv) const {
  std::map<std::string, std::string> env = {{"ZORV_DEFAULTSERVER", sandbox_->URL()},
                                            {"NO_COLOR", "1"}};
  for (const auto& [k, v] : extraEnv) env[k] = v;
  return RunZorv(home_, args, env);
}

RunOutput HelpE2E::onTerminal(const std::vector<std::string>& args, int columns,
                              const std::map<std::string, std::string>& extraEnv) const {
  std::map<std::string, std::string> extra = {
      {"ZORV_DEFAULTSERVER", sandbox_->URL()}, {"NO_COLOR", "1"}, {"TERM", "xterm-256color"}};
  for (const auto& [k, v] : extraEnv) extra[k] = v;
  PtySession session(ZorvBinary(), args, home_.Env(extra), columns, 50);
  RunOutput r;
  r.exitCode = session.Wait();
  for (size_t i = 0; i < session.Output().size(); ++i) {
    if (session.Output().compare(i, 2, "\r\n") == 0) continue;  // the "\n" follows
    r.out += session.Output()[i];
  }
  return r;
}

void HelpE2E::login() const {
  const RunOutput r = zorv({"login", "--url", sandbox_->URL(), "--user", "alice", "--password",
                            "Sandbox-Alice-1", "--subdomain", "ostrel-demo"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
}

void HelpE2E::setServerURL(const std::string& url) const {
  std::string config = ReadFile(home_.ConfigFile());
  const std::string key = "\"ServerURL\": \"";
  const size_t start = config.find(key);
  ASSERT_NE(start, std::string::npos) << config;
  const size_t value = start + key.size();
  config.replace(value, config.find('"', value) - value, url);
  WriteFile(home_.ConfigFile(), config);
}

std::string HelpE2E::cacheFile() const {
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.CacheHome(), ec)) {
    if (entry.path().filename() == "commands.json") return entry.path().string();
  }
  return "";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = text.find(part, at);
    EXPECT_NE(found, std::string::npos) << "missing after offset " << at << ": " << part << "\n"
                                        << text;
    if (found == std::string::npos) return;
    at = found + part.size();
  }
}

}  // namespace zorv::e2e::help
