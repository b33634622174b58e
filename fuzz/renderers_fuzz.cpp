// The renderers over a fuzzed body: a table, an object and a text template
// of their own, and every rendering of the sandbox's shipped catalogue. The
// first byte chooses the rendering, the rest is the body. A formatter never
// fails; it falls back to the body's JSON or the body itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "command/load.h"
#include "format/format.h"
#include "fuzz_support.h"

namespace {

using namespace zorv;

command::Rendering rendering(std::string format) {
  command::Rendering r;
  r.Format = std::move(format);
  return r;
}

std::vector<std::vector<command::Rendering>> renderingSets() {
  std::vector<std::vector<command::Rendering>> sets;
  command::Rendering table = rendering("table");
  table.Rows = ".items[]";
  table.Columns = {{"Name", ".name"}, {"Count", ".count"}, {"Tags", ".tags | join(\", \")"}};
  command::Rendering object = rendering("object");
  object.Properties = {{"ID", ".id"}, {"Nested", ".nested"}, {"Missing", ".missing"}};
  object.HideNullValues = true;
  command::Rendering text = rendering("text");
  text.Text = "{RESPONSE.BODY.id} has {RESPONSE.BODY.items | length} items: {subaccount}";
  sets.push_back({table});
  sets.push_back({object});
  sets.push_back({text});
  sets.push_back({text, table, object, rendering("raw")});

  usererr::Result<command::Metadata> metadata = command::LoadMetadata(
      command::PaddedText(fuzz::ReadSourceFile("sandbox/seed/catalogue.json")));
  if (!metadata) std::abort();
  for (const auto& [groupName, group] : metadata->Groups) {
    for (const auto& [typeName, type] : group.ObjectTypes) {
      for (const auto& [action, cmd] : type.Commands) {
        usererr::Result<const command::Definition*> definition = cmd.Get();
        if (!definition) continue;
        for (const command::ResponseMappingCase& c : (*definition)->ResponseMappings) {
          for (const command::ResponseMappingEntry& entry : c.Response) {
            if (!entry.Renderings.empty()) sets.push_back(entry.Renderings);
          }
        }
      }
    }
  }
  return sets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::vector<std::vector<command::Rendering>> sets = renderingSets();
  const std::vector<command::Rendering>& chosen = sets[data[0] % sets.size()];
  const auto formatter = format::NewFormatterForRenderings(
      chosen, [](std::string_view text) { return std::string(text); }, "");
  (void)formatter->Format(fuzz::AsText(data + 1, size - 1));
  return 0;
}
