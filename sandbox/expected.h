#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zorv::sandbox {

// The outcome of an operation that can fail: a value, or the text of what
// went wrong. The sandbox keeps its own small type so that it depends on
// nothing of the client beyond the JSON package.
template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Expected Fail(const std::string& error) {
    Expected e;
    e.error_ = error;
    return e;
  }

  bool ok() const { return value_.has_value(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  Expected() = default;
  std::optional<T> value_;
  std::string error_;
};

}  // namespace zorv::sandbox
