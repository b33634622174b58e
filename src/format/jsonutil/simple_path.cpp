#include "format/jsonutil/simple_path.h"

#include <algorithm>

namespace zorv::format::jsonutil {
namespace {

// The engine's white space; a carriage return is none, not even in a comment.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }

// The engine reads "." followed by "e" or "E" and digits alone (".e1") as a
// malformed number, not as a member name, and fails to parse the query.
bool readAsNumber(std::string_view name) {
  return name.size() > 1 && (name[0] == 'e' || name[0] == 'E') &&
         std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Applies one step to each value; false when a value is of a kind the step
// is an error for.
bool apply(const std::vector<Value>& in, bool iterate, const Value& name, std::vector<Value>& out) {
  if (!iterate) out.reserve(in.size());
  for (const Value& v : in) {
    const jv j = v.Borrow();
    const jv_kind kind = jv_get_kind(j);
    if (iterate) {
      if (kind == JV_KIND_ARRAY) {
        const int n = jv_array_length(jv_copy(j));
        out.reserve(out.size() + static_cast<size_t>(n));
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
  std::string prefix;
  size_t i = 0;
  const auto skipSpace = [&] {
    while (i < q.size() && isSpace(q[i])) ++i;
  };
  // The engine does not parse a text with a carriage return anywhere outside
  // a string, and a simple path holds no strings.
  if (q.find('\r') != std::string_view::npos) return std::nullopt;
  // A text of nothing but blanks and comments is the identity, as the engine
  // reads it.
  for (skipSpace(); i < q.size() && q[i] == '#'; skipSpace()) {
    while (i < q.size() && q[i] != '\n') ++i;
  }
  if (i == q.size()) return path;
  while (true) {
    // One term: "." with an optional name, then names and iterations.
    if (i >= q.size() || q[i] != '.') return std::nullopt;
    ++i;
    bool bareDot = true;
    while (i < q.size()) {
      if (q[i] == '[' && i + 1 < q.size() && q[i + 1] == ']') {
        path.steps_.push_back({true, Value(), {}});
        prefix += "[]";
        i += 2;
      } else if (isIdentStart(q[i]) && q[i - 1] == '.') {
        const size_t start = i;
        while (i < q.size() && isIdentChar(q[i])) ++i;
        const std::string name(q.substr(start, i - start));
        if (readAsNumber(name)) return std::nullopt;
        path.steps_.push_back(
            {false, Value::Adopt(jv_string_sized(name.data(), static_cast<int>(name.size()))), {}});
        prefix += "." + name;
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
    if (!path.steps_.empty()) path.steps_.back().prefix = prefix;
    ++i;
    skipSpace();
  }
}

std::optional<std::vector<std::string_view>> SimplePath::MembersThenIteration() const {
  if (steps_.empty() || !steps_.back().iterate) return std::nullopt;
  std::vector<std::string_view> names;
  for (size_t s = 0; s + 1 < steps_.size(); ++s) {
    if (steps_[s].iterate) return std::nullopt;
    names.push_back(StringBytes(steps_[s].name.Borrow()));
  }
  return names;
}

bool SimplePath::Evaluate(const Value& input, size_t maxResults, std::vector<QueryResult>& out,
                          Memo* memo) const {
  std::shared_ptr<const std::vector<Value>> current;
  size_t first = 0;
  if (memo != nullptr) {
    for (size_t s = steps_.size(); s-- > 0;) {
      if (steps_[s].prefix.empty()) continue;
      const auto found = memo->find(steps_[s].prefix);
      if (found == memo->end()) continue;
      current = found->second;
      first = s + 1;
      break;
    }
  }
  if (current == nullptr) current = std::make_shared<const std::vector<Value>>(1, input);
  for (size_t s = first; s < steps_.size(); ++s) {
    auto next = std::make_shared<std::vector<Value>>();
    if (!apply(*current, steps_[s].iterate, steps_[s].name, *next)) return false;
    current = std::move(next);
    if (memo != nullptr && !steps_[s].prefix.empty()) memo->emplace(steps_[s].prefix, current);
  }
  const size_t n = maxResults == 0 ? current->size() : std::min(maxResults, current->size());
  out.reserve(out.size() + n);
  for (size_t k = 0; k < n; ++k) out.emplace_back((*current)[k]);
  return true;
}

}  // namespace zorv::format::jsonutil
