// Catalogue decoding: the lazy reading that the cache and the login use,
// every definition decoded on demand, the served catalogue written whole,
// and the written form read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/encode.h"
#include "command/load.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorv;
  const std::string text(fuzz::AsText(data, size));

  usererr::Result<command::Metadata> lazy = command::LoadMetadata(command::PaddedText(text));
  if (!lazy) return 0;

  // Written as the login writes a served catalogue, before any definition
  // is decoded: that succeeds exactly when every definition decodes.
  usererr::Result<std::string> served = command::EncodeServedMetadata(*lazy, text.size());
  bool everyDefinitionDecodes = true;
  for (const auto& [groupName, group] : lazy->Groups) {
    for (const auto& [typeName, type] : group.ObjectTypes) {
      for (const auto& [action, cmd] : type.Commands) {
        if (!cmd.Get()) everyDefinitionDecodes = false;
        (void)lazy->FindCommand(action, command::JoinQualifiedType(groupName, typeName));
      }
    }
  }
  ZORV_FUZZ_CHECK(served.ok() == everyDefinitionDecodes);
  if (!everyDefinitionDecodes) return 0;

  // What was decoded can be written and read back to the same catalogue.
  usererr::Result<std::string> written = command::EncodeMetadata(*lazy);
  ZORV_FUZZ_CHECK(written.ok());
  ZORV_FUZZ_CHECK(*written == *served);
  usererr::Result<command::Metadata> again = command::LoadMetadata(command::PaddedText(*written));
  ZORV_FUZZ_CHECK(again.ok());
  ZORV_FUZZ_CHECK(*again == *lazy);
  return 0;
}
