// Large pages for model arrays: after the call a big array is a mapping of
// its own on a 2 MB boundary, and its memory leaves the process when it is
// freed, as does a chunk of smaller arrays once all of them are; space freed
// in a chunk that still holds arrays is cut again for arrays that fit;
// arrays made before the call (from the heap) are still freed to the heap.
// Under a sanitizer the call does nothing and only the last part holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "modellib/io/dyn_array.h"
#include "modellib/io/byte_buffer.h"
#include "modellib/io/large_pages.h"

#if defined(__SANITIZE_ADDRESS__)
#define CRISTALLO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRISTALLO_TEST_SANITIZED 1
#endif
#endif

namespace {

#if defined(__linux__) && !defined(CRISTALLO_TEST_SANITIZED)
constexpr bool kMapped = true;
#else
constexpr bool kMapped = false;
#endif

// The process's resident bytes; 0 where it cannot be read.
long Resident() {
  long resident = 0;
#ifdef __linux__
  long pages = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
#endif
  return resident * 4096;
}

TEST(LargePages, BigArraysAreMappedAlignedAndGivenBackWhenFreed) {
  constexpr size_t kMB = size_t{1} << 20;
  TDynArray<float> early(kMB);  // 4 MB, made before the call
  TByteBuffer earlyBytes(3 * kMB);
  UseLargePagesForModels();

  TDynArray<float> big(8 * kMB);  // 32 MB
  std::fill(big.begin(), big.end(), 1.0f);
  TByteBuffer bytes(9 * kMB + 7);
  std::fill_n(bytes.Data(), bytes.Size(), uint8_t{0x5A});
  const long loaded = Resident();
  if (kMapped) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big.data()) % (2 * kMB), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.Data()) % (2 * kMB), 0u);
  }
  // Growing moves the elements into a mapping of its own and frees the old.
  big.resize(12 * kMB, 2.0f);
  EXPECT_EQ(big[8 * kMB - 1], 1.0f);
  EXPECT_EQ(big[8 * kMB], 2.0f);
  TDynArray<int> small(10, 7);  // from the heap, as before
  EXPECT_EQ(small[9], 7);
  // Arrays of a few hundred kilobytes share chunks, 24 MB of them here.
  std::vector<TDynArray<float>> meshes;
  for (int i = 0; i < 96; ++i) meshes.emplace_back(64 * 1024, static_cast<float>(i));
  EXPECT_EQ(meshes[95][64 * 1024 - 1], 95.0f);

  const long withMeshes = Resident();
  big = TDynArray<float>();
  bytes.Release();
  meshes.clear();
  if (kMapped) {
    EXPECT_LT(Resident(), loaded - static_cast<long>(24 * kMB));
    EXPECT_LT(Resident(), withMeshes - static_cast<long>(72 * kMB));
  }
  // Freed after the call, to the heap they came from.
  early = TDynArray<float>();
  earlyBytes.Release();
}

TEST(LargePages, SpaceFreedInAChunkIsCutAgainForArraysThatFit) {
  UseLargePagesForModels();
  constexpr size_t kKB = 1024;
  // Three arrays one after the other in one chunk (a chunk's end may split
  // the first three made).
  std::vector<TDynArray<char>> runs;
  runs.reserve(6);
  char* middle = nullptr;
  for (int attempt = 0; attempt < 2 && !middle; ++attempt) {
    TDynArray<char>& a = runs.emplace_back(256 * kKB, 'a');
    TDynArray<char>& b = runs.emplace_back(512 * kKB, 'b');
    TDynArray<char>& c = runs.emplace_back(256 * kKB, 'c');
    if (b.data() == a.data() + 256 * kKB && c.data() == b.data() + 512 * kKB) middle = b.data();
  }
  if (kMapped) {
    ASSERT_NE(middle, nullptr);
  }
  if (!middle) return;
  TDynArray<char>& b = runs[runs.size() - 2];
  b = TDynArray<char>();
  // The smaller arrays that fit come from the hole, one after the other,
  // and leave the arrays beside it as they were.
  TDynArray<char> d(300 * kKB, 'd'), e(200 * kKB, 'e');
  EXPECT_EQ(d.data(), middle);
  EXPECT_EQ(e.data(), middle + 300 * kKB);
  EXPECT_EQ(runs[runs.size() - 3][256 * kKB - 1], 'a');
  EXPECT_EQ(runs.back()[0], 'c');
  // Freed again, the two parts join: the whole hole takes an array its size.
  d = TDynArray<char>();
  e = TDynArray<char>();
  TDynArray<char> f(512 * kKB, 'f');
  EXPECT_EQ(f.data(), middle);
  // Freed with its neighbours, the run joins them too.
  f = TDynArray<char>();
  runs.back() = TDynArray<char>();
  TDynArray<char> g(768 * kKB, 'g');
  EXPECT_EQ(g.data(), middle);
}

TEST(LargePages, ArraysMadeAndFreedAtRandomNeverShareMemory) {
  // Each array is filled with its own byte and checked whole when it goes:
  // an array cut from space another still holds would overwrite it.
  UseLargePagesForModels();
  std::mt19937 random(11);
  std::vector<std::pair<uint8_t, TDynArray<uint8_t>>> live;
  uint8_t next = 0;
  auto check = [](const std::pair<uint8_t, TDynArray<uint8_t>>& a) {
    return std::all_of(a.second.begin(), a.second.end(), [&](uint8_t b) { return b == a.first; });
  };
  for (int step = 0; step < 600; ++step) {
    if (!live.empty() && (random() % 5 < 2 || live.size() > 60)) {
      const size_t i = random() % live.size();
      ASSERT_TRUE(check(live[i])) << "step " << step;
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      // From the smallest shared size to past the chunk's: some of their
      // own, most cut from chunks and holes.
      const size_t size = (64 << 10) + random() % (2 << 20) + (random() % 40 == 0 ? (9 << 20) : 0);
      ++next;
      live.emplace_back(next, TDynArray<uint8_t>(size, next));
    }
  }
  for (const auto& a : live) EXPECT_TRUE(check(a));
}

}  // namespace
