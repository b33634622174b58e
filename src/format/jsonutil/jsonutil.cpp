#include "format/jsonutil/jsonutil.h"

#include "support/localize/localize.h"
#include "support/logger/logger.h"

namespace zorv::format::jsonutil {
namespace {

// `runQuery`: the results of one query, or false (traced) when it does not
// parse.
bool runQuery(const Value& value, QuerySet& queries, size_t i, size_t maxResults,
              std::vector<QueryResult>& results) {
  if (queries.Run(i, value, maxResults, results)) return true;
  logger::Logf(localize::JsonutilInvalidQuery, queries.Query(i));
  return false;
}

}  // namespace

TextAndResult GetValueFromJSON(const Value& value, QuerySet& queries, size_t i) {
  std::vector<QueryResult> results;
  // Two results are enough to know there is not exactly one.
  if (!runQuery(value, queries, i, 2, results) || results.size() != 1) {
    return {std::string(kNullText), std::nullopt};
  }
  std::string text = ResultText(&results[0], queries.Query(i));
  return {std::move(text), std::move(results[0])};
}

TextAndResult GetValueFromJSON(const Value& value, std::string_view query) {
  QuerySet queries({std::string(query)});
  return GetValueFromJSON(value, queries, 0);
}

usererr::Result<std::vector<std::string>> GetValuesFromJSON(const Value& value, QuerySet& queries,
                                                            size_t i) {
  std::vector<QueryResult> results;
  if (!runQuery(value, queries, i, 0, results)) {
    return usererr::Error::Technical(
        localize::Sprintf(localize::JsonutilInvalidQuery, queries.Query(i)));
  }
  std::vector<std::string> texts;
  texts.reserve(results.size());
  for (const QueryResult& r : results) texts.push_back(ResultText(&r, queries.Query(i)));
  return texts;
}

usererr::Result<std::vector<std::string>> GetValuesFromJSON(const Value& value,
                                                            std::string_view query) {
  QuerySet queries({std::string(query)});
  return GetValuesFromJSON(value, queries, 0);
}

bool IsJSONArray(const Value& value) { return value.IsArray(); }

bool IsComplexValue(const Value& value, std::string_view query) {
  if (value.IsArray()) {
    logger::Logf(localize::JsonutilQueryToArray, query);
    return true;
  }
  if (value.IsObject()) {
    logger::Logf(localize::JsonutilQueryToObject, query);
    return true;
  }
  return false;
}

}  // namespace zorv::format::jsonutil
