#include "format/jsonutil/simple_path.h"

#include <algorithm>
#include <string>

namespace zorv::format::jsonutil {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }

// Applies one step to each value; false when a value is of a kind the step
// is an error for.
bool apply(const std::vector<Value>& in, bool iterate, const Value& name, std::vector<Value>& out) {
  for (const Value& v : in) {
    const jv j = v.Borrow();
    const jv_kind kind = jv_get_kind(j);
    if (iterate) {
      if (kind == JV_KIND_ARRAY) {
        const int n = jv_array_length(jv_copy(j));
        for (int i = 0; i < n; ++i) out.push_back(Value::Adopt(jv_array_get(jv_copy(j), i)));
      } else if (kind == JV_KIND_OBJECT) {
        for (int it = jv_object_iter(j); jv_object_iter_valid(j, it);
             it = jv_object_iter_next(j, it)) {
          out.push_back(Value::Adopt(jv_object_iter_value(j, it)));
        }
      } else {
        return false;
      }
    } else if (kind == JV_KIND_OBJECT) {
      const jv member = jv_object_get(jv_copy(j), name.Copy());
      out.push_back(jv_is_valid(member) ? Value::Adopt(member) : Value());
    } else if (kind == JV_KIND_NULL) {
      out.emplace_back();
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SimplePath> SimplePath::Parse(std::string_view q) {
  SimplePath path;
  size_t i = 0;
  const auto skipSpace = [&] {
    while (i < q.size() && isSpace(q[i])) ++i;
  };
  skipSpace();
  while (true) {
    // One term: "." with an optional name, then names and iterations.
    if (i >= q.size() || q[i] != '.') return std::nullopt;
    ++i;
    bool bareDot = true;
    while (i < q.size()) {
      if (q[i] == '[' && i + 1 < q.size() && q[i + 1] == ']') {
        path.steps_.push_back({true, Value()});
        i += 2;
      } else if (isIdentStart(q[i]) && q[i - 1] == '.') {
        const size_t start = i;
        while (i < q.size() && isIdentChar(q[i])) ++i;
        const std::string name(q.substr(start, i - start));
        path.steps_.push_back(
            {false, Value::Adopt(jv_string_sized(name.data(), static_cast<int>(name.size())))});
      } else if (q[i] == '.' && !bareDot && i + 1 < q.size() && isIdentStart(q[i + 1])) {
        ++i;
        continue;
      } else {
        break;
      }
      bareDot = false;
    }
    skipSpace();
    if (i == q.size()) return path;
    if (q[i] != '|') return std::nullopt;
    ++i;
    skipSpace();
  }
}

bool SimplePath::Evaluate(const Value& input, size_t maxResults,
                          std::vector<QueryResult>& out) const {
  std::vector<Value> current{input};
  std::vector<Value> next;
  for (const Step& step : steps_) {
    next.clear();
    if (!apply(current, step.iterate, step.name, next)) return false;
    current.swap(next);
  }
  const size_t n = maxResults == 0 ? current.size() : std::min(maxResults, current.size());
  for (size_t k = 0; k < n; ++k) out.push_back({false, std::move(current[k]), {}});
  return true;
}

}  // namespace zorv::format::jsonutil
