#include "format/jsonutil/native_lexer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "format/jsonutil/native_node.h"
#include "platform/calendar.h"
#include "support/text/utf8.h"

namespace zorv::format::jsonutil::native {
namespace {

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }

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
          if ((t.text[0] == 'e' || t.text[0] == 'E') && t.text.size() > 1 && IsDigit(t.text[1])) {
            return false;
          }
        } else if (i_ + 1 < q_.size() && IsDigit(q_[i_ + 1])) {
          if (!lexNumber(t)) return false;
        } else {
          t.kind = Tok::Dot;
          ++i_;
        }
      } else if (IsDigit(c)) {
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
    while (i_ < q_.size() && IsDigit(q_[i_])) ++i_;
    if (i_ < q_.size() && q_[i_] == '.') {
      ++i_;
      while (i_ < q_.size() && IsDigit(q_[i_])) ++i_;
    }
    if (i_ < q_.size() && (q_[i_] == 'e' || q_[i_] == 'E')) {
      size_t j = i_ + 1;
      if (j < q_.size() && (q_[j] == '+' || q_[j] == '-')) ++j;
      if (j >= q_.size() || !IsDigit(q_[j])) return false;
      while (j < q_.size() && IsDigit(q_[j])) ++j;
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

}  // namespace

bool Lex(std::string_view query, std::vector<Token>& out) { return Lexer(query).Run(out); }

}  // namespace zorv::format::jsonutil::native
