// Expected: the value a call gives back, or the reason why it has none.
#pragma once

#include <cstdlib>
#include <system_error>
#include <utility>
#include <variant>

namespace lyr::replace {

// The reason carried by a failed Expected; made with Unexpected(reason).
template <class E>
struct UnexpectedValue {
  E reason;
};
template <class E>
UnexpectedValue<E> Unexpected(E reason) {
  return {std::move(reason)};
}

// A value of type T, or the reason of type E why there is none (by default a std::error_code:
// an errno value of the generic category, or a category of this system's own). A result that is
// not read is a fault, so the type is [[nodiscard]]. value() and operator* on a failure end the
// process: read ok() (or the bool) first.
template <class T, class E = std::error_code>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  Expected(UnexpectedValue<E> failure) : held_(std::in_place_index<1>, std::move(failure.reason)) {}

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    if (!ok()) std::abort();
    return std::get<0>(held_);
  }
  T& value() & {
    if (!ok()) std::abort();
    return std::get<0>(held_);
  }
  T&& value() && {
    if (!ok()) std::abort();
    return std::get<0>(std::move(held_));
  }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

  // Why there is no value; a default E when there is one.
  E error() const { return ok() ? E() : std::get<1>(held_); }

 private:
  std::variant<T, E> held_;
};

}  // namespace lyr::replace
