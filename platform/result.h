#pragma once
// The outcome of an operation that can fail: its value, or an error whose message says what
// failed and where (the file, the entry). Nothing is thrown; the caller looks before it uses
// the value, and hands the error on as it is or with words of its own in front:
//
//   Result<std::filesystem::path> part = startDownload(folder, name);
//   if (!part) return part.error();
//   write(*part);
//
// `Result<>` is an operation with no value: `{}` when it succeeded.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace rehearse {

struct Error {
  std::string message;
};

template <class T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only of a failed result.
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  // Only of a failed result.
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace rehearse

