#include "app/app.h"

#include "client/version.h"
#include "localize/localize.h"

namespace zorv::app {

result::RunResult Run(const std::vector<std::string>& args) {
  localize::Init();
  (void)args;
  return result::Ok(localize::Sprintf(localize::VersionCliWithVersion, client::kVersion))
      .HideExitCodeRendering()
      .Build();
}

}  // namespace zorv::app
