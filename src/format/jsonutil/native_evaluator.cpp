#include "format/jsonutil/native_evaluator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "platform/calendar.h"
#include "support/text/utf8.h"

namespace zorv::format::jsonutil::native {
namespace {

enum class St { Ok, Error, Unsure };

using Values = std::vector<Value>;

bool truthy(const Value& v) { return v.Kind() != JV_KIND_NULL && v.Kind() != JV_KIND_FALSE; }

Value boolValue(bool b) { return Value::Adopt(b ? jv_true() : jv_false()); }

Value dumped(const Value& v) { return Value::Adopt(jv_dump_string(v.Copy(), 0)); }

// Seconds since the epoch as the engine's todate shows them, for the range
// of times where it is known to agree.
St formatDate(const Value& v, Values& out) {
  switch (v.Kind()) {
    case JV_KIND_NUMBER:
      break;
    case JV_KIND_ARRAY:
      return St::Unsure;
    default:
      return St::Error;
  }
  const double x = jv_number_value(v.Borrow());
  if (!(x >= 0 && x < 253402300800.0)) return St::Unsure;
  const auto secs = static_cast<time_t>(x);
  struct tm tm {};
  if (!platform::UtcTime(secs, tm)) return St::Unsure;
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  if (n == 0) return St::Unsure;
  out.push_back(Value::Adopt(jv_string_sized(buf, static_cast<int>(n))));
  return St::Ok;
}

// "YYYY-MM-DDTHH:MM:SSZ" as seconds since the epoch; other texts are left
// to the engine.
St parseDate(const Value& v, Values& out) {
  if (v.Kind() != JV_KIND_STRING) return St::Error;
  const std::string_view s = StringBytes(v.Borrow());
  if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
      s[16] != ':' || s[19] != 'Z') {
    return St::Unsure;
  }
  auto num = [&](size_t at, size_t len, int& value) {
    value = 0;
    for (size_t k = at; k < at + len; ++k) {
      if (!IsDigit(s[k])) return false;
      value = value * 10 + (s[k] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!num(0, 4, year) || !num(5, 2, month) || !num(8, 2, day) || !num(11, 2, hour) ||
      !num(14, 2, minute) || !num(17, 2, second)) {
    return St::Unsure;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (year < 1970 || month < 1 || month > 12 || day < 1 ||
      day > kDays[month - 1] + (month == 2 && leap ? 1 : 0) || hour > 23 || minute > 59 ||
      second > 59) {
    return St::Unsure;
  }
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  const time_t t = platform::UtcSeconds(tm);
  out.push_back(Value::Adopt(jv_number(static_cast<double>(t))));
  return St::Ok;
}

// A text that is exactly a JSON number, as a number.
St parseNumber(const Value& v, Values& out) {
  const std::string_view s = StringBytes(v.Borrow());
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t intBegin = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == intBegin || (s[intBegin] == '0' && i - intBegin > 1)) return St::Unsure;
  if (i < s.size() && s[i] == '.') {
    const size_t frac = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == frac) return St::Unsure;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t exp = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == exp || i - exp > 3) return St::Unsure;
  }
  if (i != s.size() || s.size() > 40) return St::Unsure;
  double d = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(d)) return St::Unsure;
  out.push_back(Value::Adopt(jv_number(d)));
  return St::Ok;
}

// The members or items of a list or dictionary, in the engine's order.
St iterate(const Value& v, Values& out) {
  const jv j = v.Borrow();
  if (v.Kind() == JV_KIND_ARRAY) {
    const int n = jv_array_length(jv_copy(j));
    for (int i = 0; i < n; ++i) out.push_back(Value::Adopt(jv_array_get(jv_copy(j), i)));
    return St::Ok;
  }
  if (v.Kind() == JV_KIND_OBJECT) {
    for (int it = jv_object_iter(j); jv_object_iter_valid(j, it); it = jv_object_iter_next(j, it)) {
      out.push_back(Value::Adopt(jv_object_iter_value(j, it)));
    }
    return St::Ok;
  }
  return St::Error;
}

St index(const Value& t, const Value& key, Values& out) {
  const jv_kind tk = t.Kind();
  const jv_kind kk = key.Kind();
  if (kk != JV_KIND_STRING && kk != JV_KIND_NUMBER) return St::Unsure;
  if (tk == JV_KIND_NULL) {
    out.emplace_back();
    return St::Ok;
  }
  if (tk == JV_KIND_OBJECT) {
    if (kk != JV_KIND_STRING) return St::Error;
    const jv got = jv_object_get(t.Copy(), key.Copy());
    out.push_back(jv_is_valid(got) ? Value::Adopt(got) : Value());
    if (!jv_is_valid(got)) jv_free(got);
    return St::Ok;
  }
  if (tk == JV_KIND_ARRAY) {
    if (kk != JV_KIND_NUMBER) return St::Error;
    const double d = jv_number_value(key.Borrow());
    if (d != std::floor(d) || std::fabs(d) > 1e9) return St::Unsure;
    const int n = jv_array_length(t.Copy());
    int i = static_cast<int>(d);
    if (i < 0) i += n;
    if (i < 0 || i >= n) {
      out.emplace_back();
    } else {
      out.push_back(Value::Adopt(jv_array_get(t.Copy(), i)));
    }
    return St::Ok;
  }
  return St::Error;
}

St arithmetic(std::string_view op, const Value& a, const Value& b, Values& out) {
  const jv_kind ak = a.Kind();
  const jv_kind bk = b.Kind();
  const bool numbers = ak == JV_KIND_NUMBER && bk == JV_KIND_NUMBER;
  const double x = numbers ? jv_number_value(a.Borrow()) : 0;
  const double y = numbers ? jv_number_value(b.Borrow()) : 0;
  if (op == "+") {
    if (ak == JV_KIND_NULL) {
      out.push_back(b);
    } else if (bk == JV_KIND_NULL) {
      out.push_back(a);
    } else if (numbers) {
      out.push_back(Value::Adopt(jv_number(x + y)));
    } else if (ak == JV_KIND_STRING && bk == JV_KIND_STRING) {
      out.push_back(Value::Adopt(jv_string_concat(a.Copy(), b.Copy())));
    } else if (ak == JV_KIND_ARRAY && bk == JV_KIND_ARRAY) {
      out.push_back(Value::Adopt(jv_array_concat(a.Copy(), b.Copy())));
    } else if (ak == JV_KIND_OBJECT && bk == JV_KIND_OBJECT) {
      out.push_back(Value::Adopt(jv_object_merge(a.Copy(), b.Copy())));
    } else {
      return St::Error;
    }
    return St::Ok;
  }
  if (op == "-") {
    if (numbers) {
      out.push_back(Value::Adopt(jv_number(x - y)));
      return St::Ok;
    }
    if (ak == JV_KIND_ARRAY && bk == JV_KIND_ARRAY) {
      jv result = jv_array();
      const int n = jv_array_length(a.Copy());
      const int m = jv_array_length(b.Copy());
      for (int i = 0; i < n; ++i) {
        const Value item = Value::Adopt(jv_array_get(a.Copy(), i));
        bool found = false;
        for (int k = 0; k < m && !found; ++k) {
          found = jv_equal(item.Copy(), jv_array_get(b.Copy(), k)) != 0;
        }
        if (!found) result = jv_array_append(result, item.Copy());
      }
      out.push_back(Value::Adopt(result));
      return St::Ok;
    }
    return St::Error;
  }
  if (op == "*") {
    if (numbers) {
      out.push_back(Value::Adopt(jv_number(x * y)));
      return St::Ok;
    }
    if (ak == JV_KIND_OBJECT && bk == JV_KIND_OBJECT) {
      out.push_back(Value::Adopt(jv_object_merge_recursive(a.Copy(), b.Copy())));
      return St::Ok;
    }
    if ((ak == JV_KIND_STRING && bk == JV_KIND_NUMBER) ||
        (ak == JV_KIND_NUMBER && bk == JV_KIND_STRING)) {
      return St::Unsure;
    }
    return St::Error;
  }
  // "/"
  if (numbers) {
    if (y == 0) return St::Error;
    out.push_back(Value::Adopt(jv_number(x / y)));
    return St::Ok;
  }
  if (ak == JV_KIND_STRING && bk == JV_KIND_STRING) return St::Unsure;
  return St::Error;
}

bool compare(std::string_view op, const Value& a, const Value& b) {
  if (op == "==") return jv_equal(a.Copy(), b.Copy()) != 0;
  if (op == "!=") return jv_equal(a.Copy(), b.Copy()) == 0;
  const int c = jv_cmp(a.Copy(), b.Copy());
  if (op == "<") return c < 0;
  if (op == "<=") return c <= 0;
  if (op == ">") return c > 0;
  return c >= 0;
}

St textOf(const Value& v, Values& out) {
  out.push_back(v.Kind() == JV_KIND_STRING ? v : dumped(v));
  return St::Ok;
}

class Evaluator {
 public:
  explicit Evaluator(SimplePath::Memo* memo) : memo_(memo) {}

  St Eval(const NativeNode& n, const Value& in, Values& out) {
    if (++depth_ > kMaxDepth) {
      --depth_;
      return St::Unsure;
    }
    const St st = eval(n, in, out);
    --depth_;
    return st;
  }

 private:
  static constexpr int kMaxDepth = 2000;

  // The outputs of `left` (evaluated once) combined with those of `right`:
  // for each right output, every left output, as the engine runs binary
  // operators.
  template <typename F>
  St binary(const NativeNode& n, const Value& in, Values& out, F combine) {
    Values rights;
    const St rs = Eval(*n.kids[1], in, rights);
    if (rs == St::Unsure) return rs;
    Values lefts;
    St ls = St::Ok;
    bool leftDone = false;
    for (const Value& r : rights) {
      if (!leftDone) {
        ls = Eval(*n.kids[0], in, lefts);
        if (ls == St::Unsure) return ls;
        leftDone = true;
      }
      for (const Value& l : lefts) {
        const St s = combine(l, r, out);
        if (s != St::Ok) return s;
      }
      if (ls != St::Ok) return ls;
    }
    return rs;
  }

  St eval(const NativeNode& n, const Value& in, Values& out) {
    switch (n.op) {
      case NativeOp::Identity:
        out.push_back(in);
        return St::Ok;
      case NativeOp::Literal:
        out.push_back(n.literal);
        return St::Ok;
      case NativeOp::RecurseAll:
        return recurseAll(in, out);
      case NativeOp::Index: {
        Values targets;
        const St ts = Eval(*n.kids[0], in, targets);
        if (ts == St::Unsure) return ts;
        for (const Value& t : targets) {
          const St s = index(t, n.literal, out);
          if (s == St::Error && n.optional) continue;
          if (s != St::Ok) return s;
        }
        return ts;
      }
      case NativeOp::Iterate: {
        Values targets;
        const St ts = Eval(*n.kids[0], in, targets);
        if (ts == St::Unsure) return ts;
        for (const Value& t : targets) {
          const St s = iterate(t, out);
          if (s == St::Error && n.optional) continue;
          if (s != St::Ok) return s;
        }
        return ts;
      }
      case NativeOp::Try: {
        const St s = Eval(*n.kids[0], in, out);
        if (s == St::Error) return n.nestedCatch ? St::Unsure : St::Ok;
        return s;
      }
      case NativeOp::Pipe:
        return pipe(n, in, out);
      case NativeOp::Comma: {
        const St s = Eval(*n.kids[0], in, out);
        if (s != St::Ok) return s;
        return Eval(*n.kids[1], in, out);
      }
      case NativeOp::Alt: {
        Values lefts;
        const St s = Eval(*n.kids[0], in, lefts);
        // How an error on the left combines with the results before it is
        // left to the engine.
        if (s != St::Ok) return St::Unsure;
        bool any = false;
        for (const Value& v : lefts) {
          if (truthy(v)) {
            out.push_back(v);
            any = true;
          }
        }
        if (any) return St::Ok;
        return Eval(*n.kids[1], in, out);
      }
      case NativeOp::And:
      case NativeOp::Or: {
        const bool isAnd = n.op == NativeOp::And;
        Values lefts;
        const St s = Eval(*n.kids[0], in, lefts);
        if (s == St::Unsure) return s;
        for (const Value& l : lefts) {
          if (truthy(l) != isAnd) {
            out.push_back(boolValue(!isAnd));
            continue;
          }
          Values rights;
          const St rs = Eval(*n.kids[1], in, rights);
          if (rs == St::Unsure) return rs;
          for (const Value& r : rights) out.push_back(boolValue(truthy(r)));
          if (rs != St::Ok) return rs;
        }
        return s;
      }
      case NativeOp::Compare:
        return binary(n, in, out, [&](const Value& l, const Value& r, Values& o) {
          o.push_back(boolValue(compare(n.name, l, r)));
          return St::Ok;
        });
      case NativeOp::Arith:
        return binary(n, in, out, [&](const Value& l, const Value& r, Values& o) {
          return arithmetic(n.name, l, r, o);
        });
      case NativeOp::Array: {
        Values items;
        const St s = Eval(*n.kids[0], in, items);
        if (s != St::Ok) return s;
        jv array = jv_array_sized(static_cast<int>(items.size()));
        for (const Value& v : items) array = jv_array_append(array, v.Copy());
        out.push_back(Value::Adopt(array));
        return St::Ok;
      }
      case NativeOp::Object:
        return object(n, in, out);
      case NativeOp::If: {
        Values conds;
        const St s = Eval(*n.kids[0], in, conds);
        if (s == St::Unsure) return s;
        for (const Value& c : conds) {
          const St b = Eval(*n.kids[truthy(c) ? 1 : 2], in, out);
          if (b != St::Ok) return b;
        }
        return s;
      }
      case NativeOp::Call:
        return call(n, in, out);
    }
    return St::Unsure;
  }

  St pipe(const NativeNode& n, const Value& in, Values& out) {
    std::shared_ptr<const Values> lefts;
    St ls = St::Ok;
    if (memo_ != nullptr && !n.memoKey.empty()) {
      const auto found = memo_->find(n.memoKey);
      if (found != memo_->end()) lefts = found->second;
    }
    if (lefts == nullptr) {
      auto computed = std::make_shared<Values>();
      ls = Eval(*n.kids[0], in, *computed);
      if (ls == St::Unsure) return ls;
      if (ls == St::Ok && memo_ != nullptr && !n.memoKey.empty()) {
        memo_->emplace(n.memoKey, computed);
      }
      lefts = std::move(computed);
    }
    for (const Value& v : *lefts) {
      const St s = Eval(*n.kids[1], v, out);
      if (s != St::Ok) return s;
    }
    return ls;
  }

  St recurseAll(const Value& in, Values& out) {
    if (++depth_ > kMaxDepth) return St::Unsure;
    out.push_back(in);
    Values children;
    St st = St::Ok;
    if (iterate(in, children) == St::Ok) {
      for (const Value& c : children) {
        st = recurseAll(c, out);
        if (st != St::Ok) break;
      }
    }
    --depth_;
    return st;
  }

  St recurseWith(const NativeNode& f, const Value& in, Values& out) {
    if (++depth_ > kMaxDepth) return St::Unsure;
    out.push_back(in);
    Values next;
    St st = Eval(f, in, next);
    if (st != St::Unsure) {
      const St fs = st;
      for (const Value& v : next) {
        st = recurseWith(f, v, out);
        if (st != St::Ok) break;
      }
      if (st == St::Ok) st = fs;
    }
    --depth_;
    return st;
  }

  St object(const NativeNode& n, const Value& in, Values& out) {
    // Every key and value once; any error is left to the engine, which
    // gives the objects built before it first.
    std::vector<Values> parts(n.kids.size());
    for (size_t i = 0; i < n.kids.size(); ++i) {
      if (Eval(*n.kids[i], in, parts[i]) != St::Ok) return St::Unsure;
      if (i % 2 == 0) {
        for (const Value& k : parts[i]) {
          if (k.Kind() != JV_KIND_STRING) return St::Unsure;
        }
      }
    }
    build(parts, 0, Value::Adopt(jv_object()), out);
    return St::Ok;
  }

  static void build(const std::vector<Values>& parts, size_t pair, const Value& acc, Values& out) {
    if (pair * 2 == parts.size()) {
      out.push_back(acc);
      return;
    }
    for (const Value& k : parts[pair * 2]) {
      for (const Value& v : parts[pair * 2 + 1]) {
        build(parts, pair + 1, Value::Adopt(jv_object_set(acc.Copy(), k.Copy(), v.Copy())), out);
      }
    }
  }

  St call(const NativeNode& n, const Value& in, Values& out) {
    const std::string& f = n.name;
    const jv_kind kind = in.Kind();
    if (f == "_text") {
      Values inner;
      const St s = Eval(*n.kids[0], in, inner);
      if (s == St::Unsure) return s;
      for (const Value& v : inner) textOf(v, out);
      return s;
    }
    if (f == "length") {
      switch (kind) {
        case JV_KIND_NULL:
          out.push_back(Value::Adopt(jv_number(0)));
          return St::Ok;
        case JV_KIND_NUMBER:
          out.push_back(Value::Adopt(jv_number(std::fabs(jv_number_value(in.Borrow())))));
          return St::Ok;
        case JV_KIND_STRING:
          out.push_back(Value::Adopt(jv_number(jv_string_length_codepoints(in.Copy()))));
          return St::Ok;
        case JV_KIND_ARRAY:
          out.push_back(Value::Adopt(jv_number(jv_array_length(in.Copy()))));
          return St::Ok;
        case JV_KIND_OBJECT:
          out.push_back(Value::Adopt(jv_number(jv_object_length(in.Copy()))));
          return St::Ok;
        default:
          return St::Error;
      }
    }
    if (f == "not") {
      out.push_back(boolValue(!truthy(in)));
      return St::Ok;
    }
    if (f == "keys") {
      if (kind != JV_KIND_OBJECT && kind != JV_KIND_ARRAY) return St::Error;
      out.push_back(Value::Adopt(jv_keys(in.Copy())));
      return St::Ok;
    }
    if (f == "tostring") return textOf(in, out);
    if (f == "tojson") {
      out.push_back(dumped(in));
      return St::Ok;
    }
    if (f == "tonumber") {
      if (kind == JV_KIND_NUMBER) {
        out.push_back(in);
        return St::Ok;
      }
      if (kind == JV_KIND_STRING) return parseNumber(in, out);
      return St::Error;
    }
    if (f == "type") {
      static constexpr std::pair<jv_kind, const char*> kNames[] = {
          {JV_KIND_NULL, "null"},     {JV_KIND_FALSE, "boolean"}, {JV_KIND_TRUE, "boolean"},
          {JV_KIND_NUMBER, "number"}, {JV_KIND_STRING, "string"}, {JV_KIND_ARRAY, "array"},
          {JV_KIND_OBJECT, "object"}};
      for (const auto& [k, name] : kNames) {
        if (k == kind) {
          out.push_back(Value::Adopt(jv_string(name)));
          return St::Ok;
        }
      }
      return St::Unsure;
    }
    if (f == "empty") return St::Ok;
    if (f == "values") {
      if (kind != JV_KIND_NULL) out.push_back(in);
      return St::Ok;
    }
    if (f == "add") {
      Values items;
      if (iterate(in, items) != St::Ok) return St::Error;
      Value acc;
      for (const Value& v : items) {
        Values sum;
        const St s = arithmetic("+", acc, v, sum);
        if (s != St::Ok) return s;
        acc = sum[0];
      }
      out.push_back(acc);
      return St::Ok;
    }
    if (f == "todate" || f == "todateiso8601") return formatDate(in, out);
    if (f == "fromdate" || f == "fromdateiso8601") return parseDate(in, out);
    if (f == "recurse") {
      if (n.kids.empty()) return recurseAll(in, out);
      return recurseWith(*n.kids[0], in, out);
    }
    if (f == "map") {
      Values items;
      if (iterate(in, items) != St::Ok) return St::Error;
      jv array = jv_array();
      for (const Value& v : items) {
        Values mapped;
        const St s = Eval(*n.kids[0], v, mapped);
        if (s != St::Ok) {
          jv_free(array);
          return s;
        }
        for (const Value& m : mapped) array = jv_array_append(array, m.Copy());
      }
      out.push_back(Value::Adopt(array));
      return St::Ok;
    }
    if (f == "select") {
      Values conds;
      const St s = Eval(*n.kids[0], in, conds);
      if (s == St::Unsure) return s;
      for (const Value& c : conds) {
        if (truthy(c)) out.push_back(in);
      }
      return s;
    }
    if (f == "join") return join(n, in, out);
    return St::Unsure;
  }

  St join(const NativeNode& n, const Value& in, Values& out) {
    Values seps;
    const St ss = Eval(*n.kids[0], in, seps);
    if (ss == St::Unsure) return ss;
    for (const Value& sep : seps) {
      if (sep.Kind() != JV_KIND_STRING) return St::Unsure;
      Values items;
      if (iterate(in, items) != St::Ok) return St::Error;
      std::string text;
      const std::string_view separator = StringBytes(sep.Borrow());
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += separator;
        const Value& v = items[i];
        switch (v.Kind()) {
          case JV_KIND_NULL:
            break;
          case JV_KIND_STRING:
            text += StringBytes(v.Borrow());
            break;
          case JV_KIND_NUMBER:
          case JV_KIND_TRUE:
          case JV_KIND_FALSE: {
            const Value d = dumped(v);
            text += StringBytes(d.Borrow());
            break;
          }
          default:
            return St::Error;
        }
      }
      out.push_back(Value::Adopt(jv_string_sized(text.data(), static_cast<int>(text.size()))));
    }
    return ss;
  }

  SimplePath::Memo* memo_;
  int depth_ = 0;
};

}  // namespace

bool Evaluate(const NativeNode& root, const Value& input, SimplePath::Memo* memo,
              std::vector<Value>& out) {
  Evaluator evaluator(memo);
  return evaluator.Eval(root, input, out) == St::Ok;
}

}  // namespace zorv::format::jsonutil::native
