#include "format/jsonutil/result_text.h"

#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::format::jsonutil {

std::string ScalarText(jv v) {
  switch (jv_get_kind(v)) {
    case JV_KIND_STRING:
      return std::string(StringBytes(v));
    case JV_KIND_NUMBER:
      return localize::FormatFloatG(jv_number_value(v));
    case JV_KIND_TRUE:
      return "true";
    case JV_KIND_FALSE:
      return "false";
    case JV_KIND_ARRAY:
    case JV_KIND_OBJECT:
      return std::string(kComplexValueText);
    default:
      return std::string(kNullText);
  }
}

std::string ResultText(const QueryResult* result, std::string_view query) {
  if (result == nullptr) return std::string(kNullText);
  if (result->failed) {
    logger::Logf(localize::JsonutilQueryError, query, result->error);
    return std::string(kNullText);
  }
  const jv v = result->value.Borrow();
  switch (jv_get_kind(v)) {
    case JV_KIND_ARRAY:
      logger::Logf(localize::JsonutilQueryToArray, query);
      break;
    case JV_KIND_OBJECT:
      logger::Logf(localize::JsonutilQueryToObject, query);
      break;
    default:
      break;
  }
  return ScalarText(v);
}

}  // namespace zorv::format::jsonutil
