// TDynArray: the mesh's dynamic arrays. It behaves as the part of std::vector
// that the library and its callers use (indexing, iteration, size, resize,
// assign, push_back, comparison), but takes 16 bytes instead of 24: a mesh
// holds ten of them, and a hostile file can make a reader create one mesh for
// every few bytes. Sizes are limited to 2^32 - 1 elements; growing past that
// throws std::length_error, as std::vector does past its max_size().
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "modellib/io/large_pages.h"

// Iterators that std::vector's range members accept: by their category, so
// that one whose reference is a value still counts as multi-pass.
template <class It>
concept TDynArrayInput = std::derived_from<typename std::iterator_traits<It>::iterator_category,
                                           std::input_iterator_tag>;
template <class It>
concept TDynArrayMultiPass = std::derived_from<
    typename std::iterator_traits<It>::iterator_category, std::forward_iterator_tag>;

template <class T>
class TDynArray {
 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  TDynArray() noexcept = default;
  explicit TDynArray(size_t n) { resize(n); }
  TDynArray(size_t n, const T& value) { assign(n, value); }
  TDynArray(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
  template <TDynArrayInput It>
  TDynArray(It first, It last) {
    assign(first, last);
  }
  TDynArray(const std::vector<T>& items) { assign(items.begin(), items.end()); }
  TDynArray(const TDynArray& other) { assign(other.begin(), other.end()); }
  TDynArray(TDynArray&& other) noexcept
      : FData(std::exchange(other.FData, nullptr)),
        FSize(std::exchange(other.FSize, 0)),
        FCapacity(std::exchange(other.FCapacity, 0)) {}
  ~TDynArray() { Release(); }

  TDynArray& operator=(const TDynArray& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  TDynArray& operator=(TDynArray&& other) noexcept {
    if (this != &other) {
      Release();
      FData = std::exchange(other.FData, nullptr);
      FSize = std::exchange(other.FSize, 0);
      FCapacity = std::exchange(other.FCapacity, 0);
    }
    return *this;
  }
  TDynArray& operator=(std::initializer_list<T> items) {
    assign(items.begin(), items.end());
    return *this;
  }
  TDynArray& operator=(const std::vector<T>& items) {
    assign(items.begin(), items.end());
    return *this;
  }

  size_t size() const noexcept { return FSize; }
  size_t capacity() const noexcept { return FCapacity; }
  bool empty() const noexcept { return FSize == 0; }
  static constexpr size_t max_size() noexcept {
    return std::min<size_t>(std::numeric_limits<uint32_t>::max(),
                            std::numeric_limits<std::ptrdiff_t>::max() / sizeof(T));
  }

  T* data() noexcept { return FData; }
  const T* data() const noexcept { return FData; }
  T& operator[](size_t i) noexcept { return FData[i]; }
  const T& operator[](size_t i) const noexcept { return FData[i]; }
  T& at(size_t i) { return FData[Checked(i)]; }
  const T& at(size_t i) const { return FData[Checked(i)]; }
  T& front() noexcept { return FData[0]; }
  const T& front() const noexcept { return FData[0]; }
  T& back() noexcept { return FData[FSize - 1]; }
  const T& back() const noexcept { return FData[FSize - 1]; }

  iterator begin() noexcept { return FData; }
  iterator end() noexcept { return FData + FSize; }
  const_iterator begin() const noexcept { return FData; }
  const_iterator end() const noexcept { return FData + FSize; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  void clear() noexcept {
    std::destroy_n(FData, FSize);
    FSize = 0;
  }

  // Keeps the storage when it is large enough, as std::vector does.
  void assign(size_t n, const T& value) {
    if (n > FCapacity) {
      TDynArray fresh;
      fresh.FData = Allocate(Limited(n));
      fresh.FCapacity = static_cast<uint32_t>(n);
      std::uninitialized_fill_n(fresh.FData, n, value);
      fresh.FSize = static_cast<uint32_t>(n);
      swap(fresh);
      return;
    }
    const T copy = value;  // value may be an element of this array
    clear();
    std::uninitialized_fill_n(FData, n, copy);
    FSize = static_cast<uint32_t>(n);
  }
  template <TDynArrayInput It>
  void assign(It first, It last) {
    if constexpr (TDynArrayMultiPass<It>) {
      const auto count = std::distance(first, last);
      const size_t n = Limited(static_cast<size_t>(count));
      if (n <= FCapacity && !Overlaps(first, n)) {
        clear();
        std::uninitialized_copy_n(first, n, FData);
        FSize = static_cast<uint32_t>(n);
        return;
      }
      TDynArray fresh;
      fresh.FData = Allocate(n);
      fresh.FCapacity = static_cast<uint32_t>(n);
      std::uninitialized_copy_n(first, n, fresh.FData);
      fresh.FSize = static_cast<uint32_t>(n);
      swap(fresh);
    } else {
      TDynArray fresh;
      for (; first != last; ++first) fresh.emplace_back(*first);
      swap(fresh);
    }
  }
  void assign(std::initializer_list<T> items) { assign(items.begin(), items.end()); }

  void reserve(size_t n) {
    if (n > FCapacity) Reallocate(Limited(n));
  }
  void shrink_to_fit() {
    if (FCapacity > FSize) Reallocate(FSize);
  }

  // New elements are value-initialised (zero for numbers and points). Growing
  // past the capacity at least doubles it, as std::vector does, so that
  // growing one element at a time stays linear.
  void resize(size_t n) {
    if (n <= FSize) {
      std::destroy(FData + n, FData + FSize);
    } else {
      if (n > FCapacity) Reallocate(Grown(n));
      std::uninitialized_value_construct_n(FData + FSize, n - FSize);
    }
    FSize = static_cast<uint32_t>(n);
  }
  void resize(size_t n, const T& value) {
    if (n <= FSize) {
      std::destroy(FData + n, FData + FSize);
    } else if (n > FCapacity) {
      const size_t room = Grown(n);
      T* fresh = Allocate(room);
      // value may be an element of this array: fill before moving.
      try {
        std::uninitialized_fill_n(fresh + FSize, n - FSize, value);
      } catch (...) {
        Deallocate(fresh, room);
        throw;
      }
      Adopt(fresh, room);
    } else {
      std::uninitialized_fill_n(FData + FSize, n - FSize, value);
    }
    FSize = static_cast<uint32_t>(n);
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (FSize < FCapacity) {
      std::construct_at(FData + FSize, std::forward<Args>(args)...);
    } else {
      // Twice the room, as std::vector grows; the new element is built
      // before the old ones move, since the arguments may refer to them.
      const size_t room = Grown(size_t{FSize} + 1);
      T* fresh = Allocate(room);
      try {
        std::construct_at(fresh + FSize, std::forward<Args>(args)...);
      } catch (...) {
        Deallocate(fresh, room);
        throw;
      }
      Adopt(fresh, room);
    }
    ++FSize;
    return back();
  }
  void pop_back() noexcept {
    --FSize;
    std::destroy_at(FData + FSize);
  }

  void swap(TDynArray& other) noexcept {
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    std::swap(FCapacity, other.FCapacity);
  }

  friend bool operator==(const TDynArray& a, const TDynArray& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const TDynArray& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static size_t Limited(size_t n) {
    if (n > max_size()) throw std::length_error("TDynArray: too many elements");
    return n;
  }
  // The room for n elements when growing: twice the size, or n if more.
  size_t Grown(size_t n) const {
    return std::max(Limited(n), std::min(max_size(), size_t{FSize} * 2));
  }
  size_t Checked(size_t i) const {
    if (i >= FSize) throw std::out_of_range("TDynArray: index out of range");
    return i;
  }
  template <class It>
  bool Overlaps(It first, size_t n) const {
    if constexpr (std::is_pointer_v<It>) {
      const auto* p = static_cast<const T*>(std::to_address(first));
      return n > 0 && FData && !std::less<const T*>()(p, FData) &&
             std::less<const T*>()(p, FData + FCapacity);
    } else {
      return false;
    }
  }
  // From the model arrays' storage (large pages for big arrays, when the
  // program asked for them).
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static T* Allocate(size_t n) {
    return n ? static_cast<T*>(AllocateModelArray(n * sizeof(T))) : nullptr;
  }
  static void Deallocate(T* p, size_t n) noexcept { FreeModelArray(p, n * sizeof(T)); }
  // Moves the elements into fresh storage of `room` elements and frees the
  // old storage; the size stays.
  void Adopt(T* fresh, size_t room) noexcept {
    static_assert(std::is_nothrow_move_constructible_v<T>);
    std::uninitialized_move_n(FData, FSize, fresh);
    std::destroy_n(FData, FSize);
    Deallocate(FData, FCapacity);
    FData = fresh;
    FCapacity = static_cast<uint32_t>(room);
  }
  void Reallocate(size_t n) { Adopt(Allocate(n), n); }
  void Release() noexcept {
    std::destroy_n(FData, FSize);
    Deallocate(FData, FCapacity);
    FData = nullptr;
    FSize = FCapacity = 0;
  }

  T* FData = nullptr;
  uint32_t FSize = 0;
  uint32_t FCapacity = 0;
};
