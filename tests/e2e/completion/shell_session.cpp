#include "shell_session.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zorv::e2e::completion {

CompletionHome::CompletionHome(const Sandbox& sandbox) : serverURL_(sandbox.URL()) {
  const std::string bin = home_.Path() + "/bin";
  ::mkdir(bin.c_str(), 0755);
  [[maybe_unused]] const int linked = ::symlink(ZorvBinary().c_str(), (bin + "/zorv").c_str());
  // The first completion request downloads the catalogue into the cache.
  Zorv({"--autocomplete=ac:1:bash:"});
}

std::map<std::string, std::string> CompletionHome::Env(
    const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> all{
      {"PATH", home_.Path() + "/bin:/usr/local/bin:/usr/bin:/bin"},
      {"ZORV_DEFAULTSERVER", serverURL_},
      {"TERM", "xterm"},
  };
  for (const auto& [k, v] : extra) all[k] = v;
  return home_.Env(all);
}

RunOutput CompletionHome::Zorv(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& extra,
                               const std::optional<std::string>& input) const {
  return RunProgram(ZorvBinary(), args, Env(extra), input);
}

}  // namespace zorv::e2e::completion
