// Checked index and integer helpers. Wherever an index or a count comes from a
// file, readers and the renderer go through these instead of trusting it: a
// bad value raises RangeError or OverflowError, never an out-of-bounds access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "modellib/errors.h"

// Raises RangeError unless 0 <= index < size.
template <typename I>
inline size_t CheckIndex(I index, size_t size) {
  if constexpr (std::is_signed_v<I>) {
    if (index < 0) throw RangeError();
  }
  if (static_cast<std::make_unsigned_t<I>>(index) >= size) throw RangeError();
  return static_cast<size_t>(index);
}

// Element of a vector (or a mesh's TDynArray) with the index checked.
template <typename Array, typename I>
inline auto& At(Array& v, I index) {
  return v[CheckIndex(index, v.size())];
}

// Converts between integer types, raising RangeError when the value does not
// fit the target (a 16-bit index field given 70000, a negative count).
template <typename To, typename From>
inline To CheckedCast(From value) {
  static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
  if constexpr (std::is_signed_v<From> && !std::is_signed_v<To>) {
    if (value < 0) throw RangeError();
  }
  if constexpr (std::is_signed_v<To> && !std::is_signed_v<From>) {
    if (value > static_cast<std::make_unsigned_t<To>>(std::numeric_limits<To>::max()))
      throw RangeError();
  } else if constexpr (std::is_signed_v<To> == std::is_signed_v<From>) {
    if (value < std::numeric_limits<To>::min() || value > std::numeric_limits<To>::max())
      throw RangeError();
  } else {  // signed -> unsigned, value already known non-negative
    if (static_cast<std::make_unsigned_t<From>>(value) > std::numeric_limits<To>::max())
      throw RangeError();
  }
  return static_cast<To>(value);
}

// Integer arithmetic that raises OverflowError instead of wrapping.
template <typename T>
inline T CheckedAdd(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) throw OverflowError();
  return r;
}
template <typename T>
inline T CheckedSub(T a, T b) {
  T r;
  if (__builtin_sub_overflow(a, b, &r)) throw OverflowError();
  return r;
}
template <typename T>
inline T CheckedMul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) throw OverflowError();
  return r;
}
// Integer division that raises DivisionByZeroError for a zero divisor.
template <typename T>
inline T CheckedDiv(T a, T b) {
  if (b == 0) throw DivisionByZeroError();
  if constexpr (std::is_signed_v<T>) {
    if (a == std::numeric_limits<T>::min() && b == -1) throw OverflowError();
  }
  return a / b;
}
