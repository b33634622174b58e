#pragma once

#include <string_view>
#include <utility>

extern "C" {
#include <jv.h>
}

namespace zorv::format::jsonutil {

// A decoded JSON value (null, boolean, number, text, list or dictionary) as
// the query engine holds it; numbers are 64-bit binary floating point. Owns
// one reference of a valid jv.
class Value {
 public:
  Value() : v_(jv_null()) {}
  // Takes over the reference `v`, which must be valid (not jv_invalid()).
  static Value Adopt(jv v) { return Value(v); }

  Value(const Value& o) : v_(jv_copy(o.v_)) {}
  Value(Value&& o) noexcept : v_(std::exchange(o.v_, jv_null())) {}
  Value& operator=(const Value& o) {
    if (this != &o) {
      jv_free(v_);
      v_ = jv_copy(o.v_);
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    std::swap(v_, o.v_);
    return *this;
  }
  ~Value() { jv_free(v_); }

  jv_kind Kind() const { return jv_get_kind(v_); }
  bool IsNull() const { return Kind() == JV_KIND_NULL; }
  bool IsArray() const { return Kind() == JV_KIND_ARRAY; }
  bool IsObject() const { return Kind() == JV_KIND_OBJECT; }
  bool IsComplex() const { return IsArray() || IsObject(); }

  // The jv itself, still owned by this value.
  jv Borrow() const { return v_; }
  // A new reference for a jv function that consumes its argument.
  jv Copy() const { return jv_copy(v_); }

 private:
  explicit Value(jv v) : v_(v) {}
  jv v_;
};

// The bytes of a jv string (borrowed; valid while the string lives).
std::string_view StringBytes(jv s);

}  // namespace zorv::format::jsonutil
