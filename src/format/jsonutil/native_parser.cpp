#include "format/jsonutil/native_parser.h"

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

bool isKeyword(std::string_view s) {
  static constexpr std::string_view kKeywords[] = {
      "def",    "if",      "then", "elif",  "else",  "end",    "as",      "and",    "or",
      "reduce", "foreach", "try",  "catch", "label", "import", "include", "module", "__loc__"};
  for (std::string_view k : kKeywords) {
    if (s == k) return true;
  }
  return false;
}

// Filters and how many arguments they take.
int arityOf(std::string_view name) {
  static constexpr std::pair<std::string_view, int> kFilters[] = {
      {"length", 0},   {"not", 0},    {"keys", 0},          {"tostring", 0}, {"tojson", 0},
      {"tonumber", 0}, {"type", 0},   {"empty", 0},         {"add", 0},      {"values", 0},
      {"recurse", 0},  {"todate", 0}, {"todateiso8601", 0}, {"fromdate", 0}, {"fromdateiso8601", 0},
      {"map", 1},      {"select", 1}, {"join", 1},          {"recurse", 1}};
  int found = -1;
  for (const auto& [n, a] : kFilters) {
    if (n == name) found = found < 0 ? a : 2;  // 2: either
  }
  return found;
}

class Parser {
 public:
  Parser(std::string_view q, std::vector<Token> tokens) : q_(q), t_(std::move(tokens)) {}

  NodePtr ParseAll() {
    NodePtr n = parsePipe(true);
    if (n == nullptr || peek().kind != Tok::End) return nullptr;
    return n;
  }

 private:
  const Token& peek(size_t ahead = 0) const {
    const size_t k = std::min(p_ + ahead, t_.size() - 1);
    return t_[k];
  }
  bool isPunct(std::string_view s, size_t ahead = 0) const {
    return peek(ahead).kind == Tok::Punct && peek(ahead).text == s;
  }
  bool isIdent(std::string_view s) const { return peek().kind == Tok::Ident && peek().text == s; }
  bool expectPunct(std::string_view s) {
    if (!isPunct(s)) return false;
    ++p_;
    return true;
  }

  static NodePtr make(NativeOp op, std::vector<NodePtr> kids, std::string name = {}) {
    auto n = std::make_shared<NativeNode>();
    n->op = op;
    n->name = std::move(name);
    bool below = false;
    for (const NodePtr& k : kids) below = below || (k != nullptr && k->catches);
    n->kids = std::move(kids);
    n->catches = below || op == NativeOp::Try;
    if (op == NativeOp::Try) n->nestedCatch = below;
    return n;
  }
  static NodePtr literal(Value v) {
    auto n = std::make_shared<NativeNode>();
    n->op = NativeOp::Literal;
    n->literal = std::move(v);
    return n;
  }
  static bool isNumberLiteral(const NodePtr& n) {
    return n->op == NativeOp::Literal && n->literal.Kind() == JV_KIND_NUMBER;
  }

  NodePtr parsePipe(bool top = false) {
    // Deeper nesting than renderings use is left to the engine.
    if (++nesting_ > kMaxNesting) return nullptr;
    NodePtr n = parsePipeAt(top);
    --nesting_;
    return n;
  }

  NodePtr parsePipeAt(bool top) {
    const size_t begin = peek().begin;
    NodePtr left = parseComma();
    if (left == nullptr) return nullptr;
    if (!isPunct("|")) return left;
    const size_t end = t_[p_ - 1].end;
    ++p_;
    NodePtr right = parsePipe();
    if (right == nullptr) return nullptr;
    auto n = std::const_pointer_cast<NativeNode>(make(NativeOp::Pipe, {left, right}));
    if (top) {
      n->memoKey = '\x01';  // apart from the keys of member paths
      n->memoKey.append(q_.substr(begin, end - begin));
    }
    return n;
  }

  NodePtr parseComma() {
    NodePtr left = parseAlt();
    while (left != nullptr && isPunct(",")) {
      ++p_;
      NodePtr right = parseAlt();
      if (right == nullptr) return nullptr;
      left = make(NativeOp::Comma, {left, right});
    }
    return left;
  }

  NodePtr parseAlt() {
    NodePtr left = parseOr();
    if (left == nullptr || !isPunct("//")) return left;
    ++p_;
    NodePtr right = parseAlt();
    if (right == nullptr) return nullptr;
    return make(NativeOp::Alt, {left, right});
  }

  NodePtr parseOr() {
    NodePtr left = parseAnd();
    while (left != nullptr && isIdent("or")) {
      ++p_;
      NodePtr right = parseAnd();
      if (right == nullptr) return nullptr;
      left = make(NativeOp::Or, {left, right});
    }
    return left;
  }

  NodePtr parseAnd() {
    NodePtr left = parseCompare();
    while (left != nullptr && isIdent("and")) {
      ++p_;
      NodePtr right = parseCompare();
      if (right == nullptr) return nullptr;
      left = make(NativeOp::And, {left, right});
    }
    return left;
  }

  NodePtr parseCompare() {
    NodePtr left = parseAdditive();
    if (left == nullptr) return nullptr;
    static constexpr std::string_view kOps[] = {"==", "!=", "<", "<=", ">", ">="};
    for (std::string_view op : kOps) {
      if (!isPunct(op)) continue;
      ++p_;
      NodePtr right = parseAdditive();
      if (right == nullptr) return nullptr;
      for (std::string_view again : kOps) {
        if (isPunct(again)) return nullptr;  // not associative
      }
      return make(NativeOp::Compare, {left, right}, std::string(op));
    }
    return left;
  }

  NodePtr arith(std::string_view op, NodePtr left, NodePtr right) {
    // Operations on two number constants are worked out while the engine
    // compiles, in its own way.
    if (left == nullptr || right == nullptr || (isNumberLiteral(left) && isNumberLiteral(right))) {
      return nullptr;
    }
    return make(NativeOp::Arith, {std::move(left), std::move(right)}, std::string(op));
  }

  NodePtr parseAdditive() {
    NodePtr left = parseMultiplicative();
    while (left != nullptr && (isPunct("+") || isPunct("-"))) {
      const std::string op = peek().text;
      ++p_;
      left = arith(op, left, parseMultiplicative());
    }
    return left;
  }

  NodePtr parseMultiplicative() {
    NodePtr left = parseOperand();
    while (left != nullptr && (isPunct("*") || isPunct("/"))) {
      const std::string op = peek().text;
      ++p_;
      left = arith(op, left, parseOperand());
    }
    return left;
  }

  NodePtr parseOperand() {
    if (isIdent("if")) return parseIf();
    return parsePostfix();
  }

  NodePtr parseIf() {
    ++p_;  // if
    NodePtr cond = parsePipe();
    if (cond == nullptr || !isIdent("then")) return nullptr;
    ++p_;
    NodePtr then = parsePipe();
    if (then == nullptr) return nullptr;
    NodePtr otherwise;
    if (isIdent("elif")) {
      otherwise = parseIf();
      if (otherwise == nullptr) return nullptr;
      return make(NativeOp::If, {cond, then, otherwise});
    }
    if (!isIdent("else")) return nullptr;  // an "else" is required
    ++p_;
    otherwise = parsePipe();
    if (otherwise == nullptr || !isIdent("end")) return nullptr;
    ++p_;
    // Nothing may follow "end" directly but an operator.
    if (peek().kind == Tok::Field || peek().kind == Tok::Dot || isPunct("[") || isPunct("?")) {
      return nullptr;
    }
    return make(NativeOp::If, {cond, then, otherwise});
  }

  // A string without interpolation as a value, or nullptr.
  std::optional<std::string> plainString() {
    if (peek().kind != Tok::StrStart) return std::nullopt;
    std::string text;
    size_t k = 1;
    if (peek(k).kind == Tok::StrText) text = peek(k++).text;
    if (peek(k).kind != Tok::StrEnd) return std::nullopt;
    p_ += k + 1;
    return text;
  }

  NodePtr parseString() {
    ++p_;  // opening quote
    NodePtr acc;
    std::string pending;
    bool interpolated = false;
    std::vector<std::pair<bool, NodePtr>> parts;  // text or interpolation
    while (peek().kind != Tok::StrEnd) {
      if (peek().kind == Tok::StrText) {
        parts.emplace_back(true, literal(Value::Adopt(jv_string_sized(
                                     peek().text.data(), static_cast<int>(peek().text.size())))));
        ++p_;
      } else if (peek().kind == Tok::InterpStart) {
        ++p_;
        NodePtr inner = parsePipe();
        if (inner == nullptr || peek().kind != Tok::InterpEnd) return nullptr;
        ++p_;
        parts.emplace_back(false, make(NativeOp::Call, {inner}, "_text"));
        interpolated = true;
      } else {
        return nullptr;
      }
    }
    ++p_;  // closing quote
    if (!interpolated) {
      if (parts.empty()) return literal(Value::Adopt(jv_string("")));
      return parts[0].second;
    }
    // As the engine builds it: "" + part + part + ...
    acc = literal(Value::Adopt(jv_string("")));
    for (auto& [isText, node] : parts) acc = make(NativeOp::Arith, {acc, node}, "+");
    return acc;
  }

  NodePtr parseObject() {
    ++p_;  // {
    std::vector<NodePtr> kids;
    if (isPunct("}")) {
      ++p_;
      return literal(Value::Adopt(jv_object()));
    }
    for (;;) {
      NodePtr key;
      NodePtr value;
      if (peek().kind == Tok::Ident) {
        const std::string name = peek().text;
        if (isKeyword(name)) return nullptr;
        ++p_;
        key = literal(Value::Adopt(jv_string_sized(name.data(), static_cast<int>(name.size()))));
        if (!isPunct(":")) {
          value = make(NativeOp::Index, {make(NativeOp::Identity, {})});
          std::const_pointer_cast<NativeNode>(value)->literal = key->literal;
        }
      } else if (peek().kind == Tok::StrStart) {
        const auto text = plainString();
        if (!text || !isPunct(":")) return nullptr;
        key = literal(Value::Adopt(jv_string_sized(text->data(), static_cast<int>(text->size()))));
      } else if (isPunct("(")) {
        ++p_;
        key = parsePipe();
        if (key == nullptr || !expectPunct(")") || !isPunct(":")) return nullptr;
      } else {
        return nullptr;
      }
      if (value == nullptr) {
        ++p_;  // :
        value = parsePostfix();
        while (value != nullptr && isPunct("|")) {
          ++p_;
          NodePtr next = parsePostfix();
          if (next == nullptr) return nullptr;
          value = make(NativeOp::Pipe, {value, next});
        }
        if (value == nullptr) return nullptr;
      }
      kids.push_back(key);
      kids.push_back(value);
      if (isPunct(",")) {
        ++p_;
        continue;
      }
      if (!expectPunct("}")) return nullptr;
      return make(NativeOp::Object, std::move(kids));
    }
  }

  NodePtr parseCall() {
    const std::string name = peek().text;
    ++p_;
    if (name == "true") return literal(Value::Adopt(jv_true()));
    if (name == "false") return literal(Value::Adopt(jv_false()));
    if (name == "null") return literal(Value::Adopt(jv_null()));
    if (isKeyword(name)) return nullptr;
    const int arity = arityOf(name);
    if (arity < 0) return nullptr;
    if (!isPunct("(")) {
      if (arity == 1) return nullptr;
      return make(NativeOp::Call, {}, name);
    }
    if (arity == 0) return nullptr;
    ++p_;
    NodePtr arg = parsePipe();
    if (arg == nullptr || !expectPunct(")")) return nullptr;
    return make(NativeOp::Call, {arg}, name);
  }

  NodePtr parseTerm(bool& indexable) {
    indexable = false;
    const Token& t = peek();
    switch (t.kind) {
      case Tok::Dot:
        ++p_;
        if (peek().kind == Tok::StrStart) {
          const auto text = plainString();
          if (!text) return nullptr;
          indexable = true;
          auto n = std::const_pointer_cast<NativeNode>(
              make(NativeOp::Index, {make(NativeOp::Identity, {})}));
          n->literal = Value::Adopt(jv_string_sized(text->data(), static_cast<int>(text->size())));
          return n;
        }
        return make(NativeOp::Identity, {});
      case Tok::DotDot:
        ++p_;
        return make(NativeOp::RecurseAll, {});
      case Tok::Field: {
        ++p_;
        indexable = true;
        auto n = std::const_pointer_cast<NativeNode>(
            make(NativeOp::Index, {make(NativeOp::Identity, {})}));
        n->literal = Value::Adopt(jv_string_sized(t.text.data(), static_cast<int>(t.text.size())));
        return n;
      }
      case Tok::Number:
        ++p_;
        return literal(Value::Adopt(jv_number(t.number)));
      case Tok::StrStart:
        return parseString();
      case Tok::Ident:
        return parseCall();
      case Tok::Punct:
        if (t.text == "(") {
          ++p_;
          NodePtr inner = parsePipe();
          if (inner == nullptr || !expectPunct(")")) return nullptr;
          return inner;
        }
        if (t.text == "[") {
          ++p_;
          if (isPunct("]")) {
            ++p_;
            return literal(Value::Adopt(jv_array()));
          }
          NodePtr inner = parsePipe();
          if (inner == nullptr || !expectPunct("]")) return nullptr;
          return make(NativeOp::Array, {inner});
        }
        if (t.text == "{") return parseObject();
        return nullptr;
      default:
        return nullptr;
    }
  }

  NodePtr parsePostfix() {
    bool indexable = false;
    NodePtr term = parseTerm(indexable);
    bool suffixes = true;
    while (term != nullptr) {
      if (peek().kind == Tok::Field) {
        if (!suffixes) return nullptr;
        auto n = std::const_pointer_cast<NativeNode>(make(NativeOp::Index, {term}));
        n->literal =
            Value::Adopt(jv_string_sized(peek().text.data(), static_cast<int>(peek().text.size())));
        ++p_;
        term = n;
        indexable = true;
      } else if (peek().kind == Tok::Dot && peek(1).kind == Tok::StrStart) {
        if (!suffixes) return nullptr;
        ++p_;
        const auto text = plainString();
        if (!text) return nullptr;
        auto n = std::const_pointer_cast<NativeNode>(make(NativeOp::Index, {term}));
        n->literal = Value::Adopt(jv_string_sized(text->data(), static_cast<int>(text->size())));
        term = n;
        indexable = true;
      } else if (isPunct("[")) {
        if (!suffixes) return nullptr;
        ++p_;
        if (isPunct("]")) {
          ++p_;
          term = make(NativeOp::Iterate, {term});
        } else {
          Value key;
          if (peek().kind == Tok::Number) {
            key = Value::Adopt(jv_number(peek().number));
            ++p_;
          } else if (const auto text = plainString()) {
            key = Value::Adopt(jv_string_sized(text->data(), static_cast<int>(text->size())));
          } else {
            return nullptr;
          }
          if (!expectPunct("]")) return nullptr;
          auto n = std::const_pointer_cast<NativeNode>(make(NativeOp::Index, {term}));
          n->literal = std::move(key);
          term = n;
        }
        indexable = true;
      } else if (isPunct("?")) {
        if (!suffixes) return nullptr;
        ++p_;
        if (indexable && !term->optional &&
            (term->op == NativeOp::Index || term->op == NativeOp::Iterate)) {
          // ".a?", ".a[]?": only the last step may fail; what it is applied
          // to fails as without "?".
          std::const_pointer_cast<NativeNode>(term)->optional = true;
        } else {
          // "?" on anything else ends its results at the first error; only
          // operators may follow.
          term = make(NativeOp::Try, {term});
          suffixes = false;
        }
      } else {
        break;
      }
    }
    return term;
  }

  static constexpr int kMaxNesting = 64;

  std::string_view q_;
  std::vector<Token> t_;
  size_t p_ = 0;
  int nesting_ = 0;
};

}  // namespace

NodePtr Parse(std::string_view query, std::vector<Token> tokens) {
  return Parser(query, std::move(tokens)).ParseAll();
}

}  // namespace zorv::format::jsonutil::native
