#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/usererr/usererr.h"

namespace zorv::json {

// A generic JSON value. Object members are kept sorted by key (ascending
// byte order), which is the order in which they are written. Numbers keep the
// text they were read or created with, so they are written back unchanged.
class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };
  using Array = std::vector<Value>;
  using Object = std::map<std::string, Value>;

  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool b) : kind_(Kind::Bool), bool_(b) {}
  Value(int v) : Value(static_cast<int64_t>(v)) {}
  Value(int64_t v);
  Value(uint64_t v);
  Value(double v);
  Value(std::string s) : kind_(Kind::String), text_(std::move(s)) {}
  Value(std::string_view s) : kind_(Kind::String), text_(s) {}
  Value(const char* s) : kind_(Kind::String), text_(s) {}
  Value(Array a);
  Value(Object o);

  static Value MakeArray() { return Value(Array{}); }
  static Value MakeObject() { return Value(Object{}); }
  // A number from its JSON text (not validated here).
  static Value NumberText(std::string text);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  bool AsBool() const { return bool_; }
  double AsNumber() const;                                 // the number as a double
  const std::string& NumberText() const { return text_; }  // as written
  const std::string& AsString() const { return text_; }
  const Array& Items() const { return array_; }
  Array& Items() { return array_; }
  const Object& Members() const { return object_; }
  Object& Members() { return object_; }

  // Object access; operator[] turns a null value into an object.
  Value& operator[](const std::string& key);
  const Value* Find(std::string_view key) const;
  // The first member whose key equals `key` ignoring ASCII case.
  const Value* FindIgnoreCase(std::string_view key) const;
  // Array append; turns a null value into an array.
  void PushBack(Value v);

  bool operator==(const Value& o) const;

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  std::string text_;  // string content or number text
  Array array_;
  Object object_;
};

struct WriteOptions {
  // Spaces per level; 0 writes the compact form.
  int indent = 0;
  // Escape <, > and & as \u003c, \u003e, \u0026 (and U+2028/U+2029).
  bool htmlEscape = true;
};

std::string Write(const Value& v, const WriteOptions& options = {});

// A JSON string literal with the writer's escaping (quotes included).
std::string Quote(std::string_view s, bool htmlEscape = true);
// Quote appended to `out`, without a string of its own. Escaping makes it at
// most kMaxQuotedBytesPerByte times as long as `s`, plus the two quotes.
void AppendQuoted(std::string& out, std::string_view s, bool htmlEscape = true);
inline constexpr size_t kMaxQuotedBytesPerByte = 6;

// The JSON text of a double: shortest round-trip digits, exponent form below
// 1e-6 and from 1e21 on ("1e-7", "1e+21").
std::string NumberToText(double v);

// Parses one JSON document (surrounding white space allowed). Nesting is
// limited to 512 levels; duplicate keys: the last one wins. The error is a
// technical error with a short reason and the byte offset.
usererr::Result<Value> Parse(std::string_view text);

// Whether the text is one valid JSON document.
bool Valid(std::string_view text);

// A streaming writer for documents whose key order is fixed by a format
// (keys are written in the order given). Produces compact or indented text.
class Writer {
 public:
  explicit Writer(WriteOptions options = {}) : options_(options) {}
  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  Writer& Key(std::string_view key);
  // A key that needs no escaping, such as a name of the format's own: written
  // as it is, without looking at its bytes.
  Writer& PlainKey(std::string_view key);
  Writer& String(std::string_view s);
  Writer& Number(double v);
  Writer& Number(int64_t v);
  Writer& Bool(bool b);
  Writer& Null();
  Writer& Raw(const Value& v);  // a whole value
  // A whole value already written as compact text (by a compact writer with
  // the same options), put in as it is. For compact writers only.
  Writer& Written(std::string_view text);
  const std::string& str() const { return out_; }
  // The text written, handed over without a copy; the writer is empty after.
  std::string Take() { return std::move(out_); }
  void Reserve(size_t bytes) { out_.reserve(bytes); }
  // Forgets the text written so far but not the place in the document, so
  // that a large document can be handed on in parts as it is written.
  void Discard() { out_.clear(); }

 private:
  struct Level {
    bool object;
    int count;
  };
  void beforeValue();
  void newline(size_t depth);
  WriteOptions options_;
  std::string out_;
  std::vector<Level> stack_;
  bool afterKey_ = false;
};

}  // namespace zorv::json
