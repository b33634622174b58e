// Catalogue decoding: the lazy reading that the cache uses, every definition
// decoded on demand, the eager decoding, and the written form read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command/decode.h"
#include "command/encode.h"
#include "command/load.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorv;
  const std::string text(fuzz::AsText(data, size));

  usererr::Result<command::Metadata> lazy = command::LoadMetadata(command::PaddedText(text));
  if (lazy) {
    for (const auto& [groupName, group] : lazy->Groups) {
      for (const auto& [typeName, type] : group.ObjectTypes) {
        for (const auto& [action, cmd] : type.Commands) {
          (void)cmd.Get();
          (void)lazy->FindCommand(action, command::JoinQualifiedType(groupName, typeName));
        }
      }
    }
  }

  usererr::Result<command::Metadata> eager = command::DecodeMetadata(text);
  if (eager) {
    // What was decoded can be written and read back to the same catalogue.
    usererr::Result<std::string> written = command::EncodeMetadata(*eager);
    ZORV_FUZZ_CHECK(written.ok());
    usererr::Result<command::Metadata> again = command::DecodeMetadata(*written);
    ZORV_FUZZ_CHECK(again.ok());
    ZORV_FUZZ_CHECK(*again == *eager);
  }
  return 0;
}
