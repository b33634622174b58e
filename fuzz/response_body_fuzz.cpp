// The response body parser and the pretty printer: a body parses or is
// refused; what parses is written back in a form that parses to the same
// value; the token-level layout of a valid body is valid JSON again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "format/json/pretty_json.h"
#include "fuzz_support.h"
#include "support/json/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zorv;
  const std::string_view body = fuzz::AsText(data, size);

  usererr::Result<json::Value> value = json::Parse(body);
  ZORV_FUZZ_CHECK(value.ok() == json::Valid(body));
  if (value) {
    for (const json::WriteOptions options :
         {json::WriteOptions{0, true}, json::WriteOptions{4, false}}) {
      usererr::Result<json::Value> again = json::Parse(json::Write(*value, options));
      ZORV_FUZZ_CHECK(again.ok());
      ZORV_FUZZ_CHECK(*again == *value);
    }
  }

  usererr::Result<std::string> pretty = format::json::AsPrettyJSON(body);
  if (pretty) ZORV_FUZZ_CHECK(json::Valid(*pretty));
  return 0;
}
