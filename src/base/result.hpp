#pragma once
/// Results as values. An operation that can fail returns `Result<T, E>`: the value
/// it promises, or the reason it could not be had. The interface follows C++23's
/// `std::expected` (`has_value`, `value`, `error`, `*`, `->`, a failure made with
/// `Unexpected`), so the one can replace the other once the toolchain has it. A
/// read whose failure carries no reason returns `std::optional<T>` instead; the TOML
/// readers do so, and note their reasons in the report of the value's place
/// (`schema/toml_record.hpp`). Nothing here throws but `value()` or `error()` asked
/// of the wrong side, which is a bug in the caller.

#include <concepts>
#include <type_traits>
#include <utility>
#include <variant>

namespace drux {

/// The failure side of a `Result`: `return Unexpected(IoError{errno});`.
template <typename E>
struct Unexpected {
  explicit Unexpected(E failure) : error(std::move(failure)) {}
  E error;
};

namespace detail {

template <typename T>
inline constexpr bool is_unexpected = false;
template <typename E>
inline constexpr bool is_unexpected<Unexpected<E>> = true;

/// A type that a success of `Self`, holding a `T`, is made from: anything `T` can
/// be constructed from, but neither another `Self` nor a failure.
template <typename U, typename T, typename Self>
concept ValueFor = std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Self> &&
                   !is_unexpected<std::remove_cvref_t<U>>;

}  // namespace detail

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  /// A success holding `value`. ValueFor excludes Result itself, so copies and moves
  /// still take the special members.
  template <detail::ValueFor<T, Result> U = T>
  // NOLINTNEXTLINE(bugprone-forwarding-reference-overload)
  Result(U&& value) : storage_(std::in_place_index<0>, std::forward<U>(value)) {}

  /// A failure holding `failure.error`.
  template <std::convertible_to<E> G>
  Result(Unexpected<G> failure) : storage_(std::in_place_index<1>, std::move(failure.error)) {}

  bool has_value() const noexcept { return storage_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  T& value() & { return std::get<0>(storage_); }
  const T& value() const& { return std::get<0>(storage_); }
  T&& value() && { return std::get<0>(std::move(storage_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return std::get<1>(storage_); }
  const E& error() const& { return std::get<1>(storage_); }
  E&& error() && { return std::get<1>(std::move(storage_)); }

  friend bool operator==(const Result&, const Result&) = default;

 private:
  std::variant<T, E> storage_;
};

}  // namespace drux
