#pragma once
// Failures are values: an operation returns its value or one English sentence
// meant for the user. Code that throws is wrapped once, at its edge.
#include <string>
#include <utility>
#include <variant>

#include "base/check.h"

namespace orvessa {

// The sentence of a failure. Wrap it as `Err{"..."}` or `fail("...")`.
struct Err {
  std::string message;
};

inline Err fail(std::string message) { return Err{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Err error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    ORV_CHECK(ok(), "Result::value() on a failure");
    return std::get<0>(state_);
  }
  const T& value() const& {
    ORV_CHECK(ok(), "Result::value() on a failure");
    return std::get<0>(state_);
  }
  T&& value() && {
    ORV_CHECK(ok(), "Result::value() on a failure");
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const {
    ORV_CHECK(!ok(), "Result::error() on a success");
    return std::get<1>(state_).message;
  }
  // Hands the failure on to a caller with another value type.
  Err take_error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Err> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Err error) : error_(std::move(error.message)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const {
    ORV_CHECK(failed_, "Result::error() on a success");
    return error_;
  }
  Err take_error() && { return Err{std::move(error_)}; }

 private:
  std::string error_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace orvessa
