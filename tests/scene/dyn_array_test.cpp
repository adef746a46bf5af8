// TDynArray against std::vector: the same operations, with elements that own
// heap memory (the sanitizer build sees a lost or doubly destroyed one) and
// with arguments that refer into the array itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "modellib/io/dyn_array.h"

namespace {

// Long enough that every string lives on the heap.
std::string Text(unsigned n) { return "element number " + std::to_string(n) + " of the array"; }

TEST(DynArray, FollowsVectorThroughRandomOperations) {
  std::mt19937 random(20261213);
  TDynArray<std::string> a;
  std::vector<std::string> v;
  for (int step = 0; step < 20000; ++step) {
    const unsigned op = random() % 14, n = random() % 40, k = random();
    const std::string text = Text(k);
    SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(op));
    switch (op) {
      case 0: a.push_back(text); v.push_back(text); break;
      case 1: a.emplace_back(text); v.emplace_back(text); break;
      case 2: a.resize(n); v.resize(n); break;
      case 3: a.resize(n, text); v.resize(n, text); break;
      case 4: a.assign(n, text); v.assign(n, text); break;
      case 5: a.assign(v.begin(), v.begin() + n % (v.size() + 1)); v.resize(n % (v.size() + 1)); break;
      case 6: a.clear(); v.clear(); break;
      case 7: a.reserve(n); break;
      case 8: a.shrink_to_fit(); break;
      case 9: if (!v.empty()) { a.pop_back(); v.pop_back(); } break;
      // Arguments taken from the array itself, where growing moves it.
      case 10: if (!v.empty()) { a.push_back(a[k % a.size()]); v.push_back(v[k % v.size()]); } break;
      case 11: if (!v.empty()) { a.resize(a.size() + n, a[k % a.size()]); v.resize(v.size() + n, v[k % v.size()]); } break;
      case 12: if (!v.empty()) { a.assign(n, a[k % a.size()]); v.assign(n, v[k % v.size()]); } break;
      case 13: a.assign(a.begin() + k % (a.size() + 1), a.end()); v.assign(v.begin() + k % (v.size() + 1), v.end()); break;
    }
    ASSERT_EQ(a, v);
    ASSERT_GE(a.capacity(), a.size());
  }
  // Copies are deep, moves take the storage.
  TDynArray<std::string> copy = a, moved;
  copy.push_back("more");
  EXPECT_EQ(a, v);
  moved = std::move(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(moved.size(), a.size() + 1);
  moved = a;
  EXPECT_EQ(moved, v);
}

TEST(DynArray, NewNumbersStartAtZeroEvenInReusedStorage) {
  TDynArray<int32_t> a = {7, 7, 7, 7};
  a.resize(1);
  a.resize(4);
  EXPECT_EQ(a, (std::vector<int32_t>{7, 0, 0, 0}));
  a.assign(2, 5);
  a.resize(3);
  EXPECT_EQ(a, (std::vector<int32_t>{5, 5, 0}));
}

// Readers grow some arrays an entry at a time; each must move the storage only
// a logarithmic number of times, or loading turns quadratic.
TEST(DynArray, GrowingOneAtATimeMovesTheStorageRarely) {
  TDynArray<int32_t> a;
  int moves = 0;
  for (int32_t i = 0; i < 100000; ++i) {
    const int32_t* before = a.data();
    switch (i % 3) {
      case 0: a.resize(a.size() + 1); break;
      case 1: a.resize(a.size() + 1, i); break;
      case 2: a.push_back(i); break;
    }
    moves += a.data() != before;
  }
  EXPECT_LE(moves, 20);
}

TEST(DynArray, RefusesMoreElementsThanItsSizeCanCount) {
  TDynArray<uint16_t> a;
  EXPECT_THROW(a.resize(size_t{1} << 32), std::length_error);
  EXPECT_THROW(a.assign(size_t{1} << 32, 0), std::length_error);
  EXPECT_THROW(a.reserve(size_t{1} << 32), std::length_error);
  EXPECT_TRUE(a.empty());
  EXPECT_THROW(a.at(0), std::out_of_range);
}

}  // namespace
