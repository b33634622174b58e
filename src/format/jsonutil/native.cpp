#include "format/jsonutil/native.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "platform/calendar.h"
#include "support/text/utf8.h"

namespace zorv::format::jsonutil {

enum class NativeOp {
  Identity,
  RecurseAll,  // ..
  Literal,
  Index,    // kids[0][literal]
  Iterate,  // kids[0][]
  Try,      // kids[0]?
  Pipe,
  Comma,
  Alt,  // //
  And,
  Or,
  Compare,
  Arith,
  Array,
  Object,  // kids: key, value, key, value, ...
  If,      // kids: condition, then, else
  Call,    // name, kids: arguments
};

struct NativeNode {
  NativeOp op = NativeOp::Identity;
  std::string name;  // operator or function name
  Value literal;
  std::vector<std::shared_ptr<const NativeNode>> kids;
  // For a Try: its body holds a filter that catches errors itself; which of
  // the two catches an error raised after a result was given is left to the
  // engine.
  bool nestedCatch = false;
  bool catches = false;   // this node or one below catches errors
  bool optional = false;  // Index, Iterate: a target it cannot take gives nothing
  std::string memoKey;    // for the top-level pipe: the text before the pipe
};

namespace {

using NodePtr = std::shared_ptr<const NativeNode>;

// ---------------------------------------------------------------------------
// Tokens

enum class Tok {
  End,
  Dot,
  DotDot,
  Field,
  Ident,
  Number,
  StrStart,
  StrText,
  InterpStart,
  InterpEnd,
  StrEnd,
  Punct,
};

struct Token {
  Tok kind = Tok::End;
  std::string text;  // field or identifier name, string text, punctuation
  double number = 0;
  size_t begin = 0;  // position in the query
  size_t end = 0;
};

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Splits a query into tokens; fails on everything outside the accepted
// part of the language (variables, formats, assignments, ";", "%", ...).
class Lexer {
 public:
  explicit Lexer(std::string_view q) : q_(q) {}

  bool Run(std::vector<Token>& out) {
    if (!lexTokens(out, false)) return false;
    out.push_back({Tok::End, {}, 0, q_.size(), q_.size()});
    return true;
  }

 private:
  void skipSpace() {
    while (i_ < q_.size()) {
      const char c = q_[i_];
      if (c == ' ' || c == '\t' || c == '\n') {  // a carriage return is no blank to the engine
        ++i_;
      } else if (c == '#') {
        while (i_ < q_.size() && q_[i_] != '\n') ++i_;
      } else {
        break;
      }
    }
  }

  // Tokens up to the end, or inside an interpolation up to its closing
  // parenthesis.
  bool lexTokens(std::vector<Token>& out, bool interpolation) {
    int depth = 0;
    for (;;) {
      skipSpace();
      if (i_ >= q_.size()) return !interpolation;
      const size_t begin = i_;
      const char c = q_[i_];
      Token t;
      t.begin = begin;
      if (c == '.') {
        if (i_ + 1 < q_.size() && q_[i_ + 1] == '.') {
          if (i_ + 2 < q_.size() && q_[i_ + 2] == '.') return false;
          t.kind = Tok::DotDot;
          i_ += 2;
        } else if (i_ + 1 < q_.size() && isIdentStart(q_[i_ + 1])) {
          ++i_;
          while (i_ < q_.size() && isIdentChar(q_[i_])) ++i_;
          t.kind = Tok::Field;
          t.text = std::string(q_.substr(begin + 1, i_ - begin - 1));
          // The engine's scanner may read ".e1" as a malformed number.
          if ((t.text[0] == 'e' || t.text[0] == 'E') && t.text.size() > 1 && isDigit(t.text[1])) {
            return false;
          }
        } else if (i_ + 1 < q_.size() && isDigit(q_[i_ + 1])) {
          if (!lexNumber(t)) return false;
        } else {
          t.kind = Tok::Dot;
          ++i_;
        }
      } else if (isDigit(c)) {
        if (!lexNumber(t)) return false;
      } else if (isIdentStart(c)) {
        while (i_ < q_.size() && isIdentChar(q_[i_])) ++i_;
        if (i_ < q_.size() && q_[i_] == ':' && i_ + 1 < q_.size() && q_[i_ + 1] == ':') {
          return false;  // module paths
        }
        t.kind = Tok::Ident;
        t.text = std::string(q_.substr(begin, i_ - begin));
      } else if (c == '"') {
        t.kind = Tok::StrStart;
        ++i_;
        t.end = i_;
        out.push_back(t);
        if (!lexString(out)) return false;
        continue;
      } else {
        static constexpr std::string_view kTwo[] = {"//", "==", "!=", "<=", ">="};
        static constexpr std::string_view kRefusedTwo[] = {
            "|=", "+=", "-=", "*=", "/=", "%=", "?/", "//="};
        const std::string_view rest = q_.substr(i_);
        for (std::string_view r : kRefusedTwo) {
          if (rest.starts_with(r)) return false;
        }
        std::string_view punct;
        for (std::string_view two : kTwo) {
          if (rest.starts_with(two)) punct = two;
        }
        if (punct.empty()) {
          static constexpr std::string_view kOne = "|,<>+-*/()[]{}:?";
          if (kOne.find(c) == std::string_view::npos) return false;
          punct = rest.substr(0, 1);
        }
        if (interpolation) {
          if (punct == "(") ++depth;
          if (punct == ")") {
            if (depth == 0) {
              ++i_;
              out.push_back({Tok::InterpEnd, {}, 0, begin, i_});
              return true;
            }
            --depth;
          }
        }
        t.kind = Tok::Punct;
        t.text = std::string(punct);
        i_ += punct.size();
      }
      t.end = i_;
      out.push_back(std::move(t));
    }
  }

  bool lexNumber(Token& t) {
    const size_t begin = i_;
    while (i_ < q_.size() && isDigit(q_[i_])) ++i_;
    if (i_ < q_.size() && q_[i_] == '.') {
      ++i_;
      while (i_ < q_.size() && isDigit(q_[i_])) ++i_;
    }
    if (i_ < q_.size() && (q_[i_] == 'e' || q_[i_] == 'E')) {
      size_t j = i_ + 1;
      if (j < q_.size() && (q_[j] == '+' || q_[j] == '-')) ++j;
      if (j >= q_.size() || !isDigit(q_[j])) return false;
      while (j < q_.size() && isDigit(q_[j])) ++j;
      i_ = j;
    }
    // A number directly followed by a name or a dot is read differently by
    // the engine's scanner.
    if (i_ < q_.size() && (isIdentChar(q_[i_]) || q_[i_] == '.')) return false;
    const std::string_view text = q_.substr(begin, i_ - begin);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    t.kind = Tok::Number;
    t.number = v;
    return true;
  }

  bool readHex4(uint32_t& cp) {
    if (i_ + 4 > q_.size()) return false;
    cp = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char h = q_[i_ + k];
      cp <<= 4;
      if (h >= '0' && h <= '9') {
        cp |= static_cast<uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        cp |= static_cast<uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        cp |= static_cast<uint32_t>(h - 'A' + 10);
      } else {
        return false;
      }
    }
    i_ += 4;
    return true;
  }

  // The rest of a string after its opening quote.
  bool lexString(std::vector<Token>& out) {
    std::string text;
    size_t textBegin = i_;
    auto flush = [&] {
      if (!text.empty()) out.push_back({Tok::StrText, std::move(text), 0, textBegin, i_});
      text.clear();
    };
    while (i_ < q_.size()) {
      const char c = q_[i_];
      const auto u = static_cast<unsigned char>(c);
      if (c == '"') {
        flush();
        ++i_;
        out.push_back({Tok::StrEnd, {}, 0, i_ - 1, i_});
        return true;
      }
      if (u < 0x20 || u == 0x7F) return false;
      if (u >= 0x80) {
        char32_t decoded = 0;
        const size_t n = zorv::text::DecodeUtf8(q_, i_, decoded);
        if (n == 0) return false;
        text.append(q_.substr(i_, n));
        i_ += n;
        continue;
      }
      if (c != '\\') {
        text += c;
        ++i_;
        continue;
      }
      if (i_ + 1 >= q_.size()) return false;
      const char e = q_[i_ + 1];
      i_ += 2;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          text += e;
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!readHex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (i_ + 2 > q_.size() || q_[i_] != '\\' || q_[i_ + 1] != 'u') return false;
            i_ += 2;
            if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          if (cp == 0) return false;
          zorv::text::AppendUtf8(text, cp);
          break;
        }
        case '(':
          flush();
          out.push_back({Tok::InterpStart, {}, 0, i_ - 2, i_});
          if (!lexTokens(out, true)) return false;
          textBegin = i_;
          break;
        default:
          return false;
      }
    }
    return false;
  }

  std::string_view q_;
  size_t i_ = 0;
};

// ---------------------------------------------------------------------------
// Parser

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

// ---------------------------------------------------------------------------
// Evaluation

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
      if (!isDigit(s[k])) return false;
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
  while (i < s.size() && isDigit(s[i])) ++i;
  if (i == intBegin || (s[intBegin] == '0' && i - intBegin > 1)) return St::Unsure;
  if (i < s.size() && s[i] == '.') {
    const size_t frac = ++i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == frac) return St::Unsure;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t exp = i;
    while (i < s.size() && isDigit(s[i])) ++i;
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

std::optional<NativeQuery> NativeQuery::Parse(std::string_view query) {
  std::vector<Token> tokens;
  if (!Lexer(query).Run(tokens)) return std::nullopt;
  if (tokens.size() == 1) return std::nullopt;  // empty
  NodePtr root = Parser(query, std::move(tokens)).ParseAll();
  if (root == nullptr) return std::nullopt;
  NativeQuery q;
  q.root_ = std::move(root);
  return q;
}

bool NativeQuery::Evaluate(const Value& input, size_t maxResults, std::vector<QueryResult>& out,
                           SimplePath::Memo* memo) const {
  Values values;
  Evaluator evaluator(memo);
  if (evaluator.Eval(*root_, input, values) != St::Ok) return false;
  const size_t n = maxResults == 0 ? values.size() : std::min(maxResults, values.size());
  for (size_t i = 0; i < n; ++i) out.emplace_back(std::move(values[i]));
  return true;
}

}  // namespace zorv::format::jsonutil
