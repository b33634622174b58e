#include "scripting_fixture.h"

#include <sstream>

namespace zorv::e2e::scripting {

std::unique_ptr<Sandbox> ScriptingE2E::sandbox_;

void ScriptingE2E::SetUpTestSuite() { sandbox_ = std::make_unique<Sandbox>(); }
void ScriptingE2E::TearDownTestSuite() { sandbox_.reset(); }

void ScriptingE2E::SetUp() {
  ASSERT_TRUE(sandbox_->Started()) << sandbox_->Banner();
  ASSERT_EQ(Control("POST", "/__sandbox/reset").status, 204);
  if (loginInSetUp_) Login();
}

void ScriptingE2E::Login() {
  const RunOutput login = Zorv({"login", "--url", URL(), "--user", "alice", "--password",
                                kAlicePassword, "--subdomain", "ostrel-demo"});
  ASSERT_EQ(login.exitCode, 0) << login.out << login.err;
}

HttpResponse ScriptingE2E::Control(const std::string& method, const std::string& path,
                                   const std::string& body) {
  return HttpRequest(method, sandbox_->URL() + path, body, {{"Content-Type", "application/json"}});
}

RunOutput ScriptingE2E::Zorv(const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env,
                             const std::optional<std::string>& input) const {
  return RunZorv(home_, args, env, input);
}

RunOutput ScriptingE2E::Run(const std::string& program, const std::vector<std::string>& args,
                            const std::optional<std::string>& input) const {
  return RunProgram(program, args, home_.Env(), input);
}

const std::string& ScriptingE2E::URL() { return sandbox_->URL(); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace zorv::e2e::scripting
