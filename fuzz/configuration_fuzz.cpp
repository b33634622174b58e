// Configuration decoding: whatever a configuration file holds decodes or is
// refused, and what was decoded is saved in a form that loads again to the
// same content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "storage/configuration/file_format.h"
#include "storage/configuration/mutable_configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorv;
  configuration::configurationFile file;
  if (configuration::decodeConfiguration(fuzz::AsText(data, size), file)) return 0;
  const std::string saved = configuration::encodeConfiguration(file);
  configuration::configurationFile again;
  ZORV_FUZZ_CHECK(!configuration::decodeConfiguration(saved, again));
  ZORV_FUZZ_CHECK(again == file);
  ZORV_FUZZ_CHECK(configuration::encodeConfiguration(again) == saved);
  return 0;
}
