#include "format/jsonutil/filter.h"

#include <vector>

#include "format/jsonutil/decode.h"
#include "format/jsonutil/program.h"
#include "format/jsonutil/query_set.h"
#include "format/jsonutil/result_text.h"
#include "format/jsonutil/value.h"
#include "support/localize/localize.h"

extern "C" {
#include <jv.h>
}

namespace zorv::format::jsonutil {
namespace {

// One result as `jq -r` prints it.
std::string rawText(const Value& value) {
  if (value.Kind() == JV_KIND_STRING) return std::string(StringBytes(value.Borrow()));
  const jv dumped = jv_dump_string(value.Copy(), JV_PRINT_INDENT_FLAGS(2));
  std::string text(StringBytes(dumped));
  jv_free(dumped);
  return text;
}

}  // namespace

usererr::Result<std::string> FilterOutput(std::string_view json, const std::string& expression) {
  usererr::Result<Value> input = ParseJSON(json);
  if (!input.ok()) return usererr::NewError(localize::FormatJqAnswerNotJson);

  QuerySet queries({expression});
  std::vector<QueryResult> results;
  if (!queries.Run(0, *input, 0, results)) {
    std::string messages = CompileMessages(expression);
    if (messages.empty()) messages = localize::Sprintf(localize::FormatJqNotCompiled);
    return usererr::NewError(localize::FormatJqInvalidExpression, messages);
  }
  std::string out;
  for (size_t i = 0; i < results.size(); ++i) {
    const QueryResult& r = results[i];
    if (r.failed) return usererr::NewError(localize::FormatJqQueryFailed, r.error);
    if (i > 0) out += '\n';
    out += rawText(r.value);
  }
  return out;
}

}  // namespace zorv::format::jsonutil
