#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "support/localize/localize.h"
#include "support/usererr/output.h"

namespace zorv::usererr {

// How a run ends. The numbers are the process exit codes.
enum class ExitCode {
  Ok = 0,        // success
  Error = 1,     // bad input, local and protocol problems
  Failed = 2,    // the operation failed on the server or could not be done
  Canceled = 3,  // the user declined or aborted, the server is busy, a value
                 // constraint is violated
};

// The process exit code.
constexpr int ToInt(ExitCode code) { return static_cast<int>(code); }

// A user error: the finished user-facing text, an exit code (error,
// failure or canceled), an optional underlying cause and whether the
// correlation ID is shown with it. A cause is itself an Error; technical
// errors from libraries are wrapped with Technical().
class Error {
 public:
  Error(std::string message, usererr::ExitCode exitCode,
        std::shared_ptr<const Error> cause = nullptr, bool withCorrelationID = false)
      : message_(std::move(message)),
        exitCode_(exitCode),
        cause_(std::move(cause)),
        withCorrelationID_(withCorrelationID) {}

  // A technical error (OS, library, protocol detail) used as a cause.
  static Error Technical(std::string text) {
    return Error(std::move(text), usererr::ExitCode::Error);
  }

  const std::string& Message() const { return message_; }
  usererr::ExitCode ExitCode() const { return exitCode_; }
  const Error* Cause() const { return cause_.get(); }
  std::shared_ptr<const Error> CausePtr() const { return cause_; }
  bool WithCorrelationID() const { return withCorrelationID_; }

 private:
  std::string message_;
  usererr::ExitCode exitCode_;
  std::shared_ptr<const Error> cause_;
  bool withCorrelationID_;
};

// Absent on success.
using MaybeError = std::optional<Error>;

// A value or a user error.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}      // NOLINT
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// Assembles one user error from message lines and tips.
class ErrorBuilder {
 public:
  explicit ErrorBuilder(ExitCode exitCode) : exitCode_(exitCode) {}

  ErrorBuilder& OutputLine(const localize::Entry& entry) {
    text_.OutputLine(entry);
    return *this;
  }
  ErrorBuilder& OutputLineS(std::string text) {
    text_.OutputLineS(std::move(text));
    return *this;
  }
  template <typename... A>
  ErrorBuilder& OutputLinef(const localize::Entry& entry, const A&... args) {
    text_.OutputLinef(entry, args...);
    return *this;
  }
  ErrorBuilder& TipLine(const localize::Entry& entry) {
    text_.TipLine(entry);
    return *this;
  }
  template <typename... A>
  ErrorBuilder& TipLinef(const localize::Entry& entry, const A&... args) {
    text_.TipLinef(entry, args...);
    return *this;
  }
  ErrorBuilder& ShowCorrelationID() {
    showCorrelationID_ = true;
    return *this;
  }
  ErrorBuilder& Cause(const usererr::Error& cause) {
    cause_ = std::make_shared<const usererr::Error>(cause);
    return *this;
  }
  ErrorBuilder& Cause(std::shared_ptr<const usererr::Error> cause) {
    cause_ = std::move(cause);
    return *this;
  }

  // Finishes the error. A cause without any user text is a programming error
  // and aborts; with a cause the rendered text is written to the trace.
  usererr::Error Error() const;

 private:
  ExitCode exitCode_;
  output::UITextBuilder text_;
  bool showCorrelationID_ = false;
  std::shared_ptr<const usererr::Error> cause_;
};

inline ErrorBuilder NewErrorBuilder() { return ErrorBuilder(ExitCode::Error); }
inline ErrorBuilder NewFailureBuilder() { return ErrorBuilder(ExitCode::Failed); }
inline ErrorBuilder NewCanceledBuilder() { return ErrorBuilder(ExitCode::Canceled); }
// Canceled gives the canceled builder, every other code the error builder.
ErrorBuilder NewUserErrorBuilder(ExitCode exitCode);

template <typename... A>
Error NewError(const localize::Entry& entry, const A&... args) {
  return NewErrorBuilder().OutputLinef(entry, args...).Error();
}
template <typename... A>
Error NewFailure(const localize::Entry& entry, const A&... args) {
  return NewFailureBuilder().OutputLinef(entry, args...).Error();
}
template <typename... A>
Error NewCanceled(const localize::Entry& entry, const A&... args) {
  return NewCanceledBuilder().OutputLinef(entry, args...).Error();
}
inline Error NewErrorS(std::string text) {
  return NewErrorBuilder().OutputLineS(std::move(text)).Error();
}
inline Error NewFailureS(std::string text) {
  return NewFailureBuilder().OutputLineS(std::move(text)).Error();
}
inline Error NewCanceledS(std::string text) {
  return NewCanceledBuilder().OutputLineS(std::move(text)).Error();
}

// A programming error: prints the text and aborts the process.
[[noreturn]] void InternalError(const std::string& text);

}  // namespace zorv::usererr
