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
  configuration::ConfigurationFile file;
  if (configuration::DecodeConfiguration(fuzz::AsText(data, size), file)) return 0;
  const std::string saved = configuration::EncodeConfiguration(file);
  configuration::ConfigurationFile again;
  ZORV_FUZZ_CHECK(!configuration::DecodeConfiguration(saved, again));
  ZORV_FUZZ_CHECK(again == file);
  ZORV_FUZZ_CHECK(configuration::EncodeConfiguration(again) == saved);
  return 0;
}
