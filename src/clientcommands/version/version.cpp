#include "clientcommands/version/version.h"

#include "support/client/client.h"
#include "support/json/json.h"
#include "support/options/options.h"

namespace zorv::clientcommands {

result::RunResult runVersion() {
  if (options::RunOptions.Format == "json") {
    json::Writer out(json::WriteOptions{2, false});
    out.BeginObject();
    out.Key("name").String(client::ProductName());
    out.Key("version").String(client::Version());
    out.EndObject();
    return result::Ok(out.str()).Build();
  }
  return result::Ok(client::ProductAndVersion()).Build();
}

}  // namespace zorv::clientcommands
