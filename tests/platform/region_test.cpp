// Regions: building from rectangles into the one banded form, combining,
// hit testing, and the region data read back. Checked against a pixel grid
// where the combinations are many.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

// Compares the four edges one by one. It serves as the predicate for std::equal when region
// rectangles are checked.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Renders rectangles for failure messages. For example, the overlapping case's bands print as
// (0,0,10,5)(0,5,15,10)(5,10,15,15).
std::string Show(const std::vector<RECT>& rects) {
  std::string out;
  for (const RECT& r : rects)
    out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
  return out;
}

// Lays out RGNDATA as the header followed directly by the rectangles. The buffer is always sized
// from the real header size, whatever dwSize claims, so headerSize and type can be set wrong on
// purpose without changing where the rectangles lie.
std::vector<char> Data(const std::vector<RECT>& rects, DWORD headerSize = sizeof(RGNDATAHEADER),
                       DWORD type = RDH_RECTANGLES) {
  std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATAHEADER header;
  header.dwSize = headerSize;
  header.iType = type;
  header.nCount = static_cast<DWORD>(rects.size());
  std::copy_n(reinterpret_cast<const char*>(&header), sizeof header, data.data());
  std::copy_n(reinterpret_cast<const char*>(rects.data()), rects.size() * sizeof(RECT),
              data.data() + sizeof header);
  return data;
}

// Builds a region straight from rectangle data with no transform, so the rectangles are used in
// whatever order and shape they come.
HRGN Make(const std::vector<RECT>& rects) {
  const std::vector<char> data = Data(rects);
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                         reinterpret_cast<const RGNDATA*>(data.data()));
}

// Uses two calls: the first, with no buffer, returns the bytes needed, and the second fills a
// buffer of exactly that size. Any short or failed answer yields an empty list.
std::vector<RECT> Rects(HRGN region) {
  const DWORD bytes = GetRegionData(region, 0, nullptr);
  std::vector<char> data(bytes);
  auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
  if (bytes < sizeof(RGNDATAHEADER) || GetRegionData(region, bytes, rgn) != bytes) return {};
  std::vector<RECT> out(rgn->rdh.nCount);
  std::copy_n(reinterpret_cast<const RECT*>(data.data() + sizeof(RGNDATAHEADER)), out.size(),
              out.begin());
  return out;
}

// Order counts as well as content, and the four-iterator std::equal also fails when the lengths
// differ.
void ExpectRects(HRGN region, const std::vector<RECT>& want) {
  const std::vector<RECT> got = Rects(region);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end(), Same))
      << "got " << Show(got) << ", want " << Show(want);
}

// Overlapping input is cut into bands of equal top and bottom. In {0,0,10,10} with {5,5,15,15},
// rows 0 to 5 hold only the first rectangle, rows 5 to 10 the union from 0 to 15, and rows 10 to
// 15 only the second.
TEST(Regions, RectanglesBecomeOneBandedForm) {
  struct Case {
    const char* name;
    std::vector<RECT> in;
    std::vector<RECT> bands;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"empty and inverted ones add nothing", {{0, 0, 0, 5}, {3, 3, 1, 1}, {2, 2, 4, 2}}, {}},
      {"one", {{1, 2, 3, 4}}, {{1, 2, 3, 4}}},
      {"overlapping",
       {{0, 0, 10, 10}, {5, 5, 15, 15}},
       {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {"touching side by side merge", {{5, 0, 10, 1}, {0, 0, 5, 1}}, {{0, 0, 10, 1}}},
      {"equal rows merge", {{0, 0, 5, 1}, {0, 1, 5, 2}, {0, 2, 5, 3}}, {{0, 0, 5, 3}}},
      {"a gap keeps rows apart", {{0, 0, 5, 1}, {0, 2, 5, 3}}, {{0, 0, 5, 1}, {0, 2, 5, 3}}},
      {"two spans in a band", {{6, 0, 8, 2}, {0, 0, 2, 2}}, {{0, 0, 2, 2}, {6, 0, 8, 2}}},
      {"negative coordinates", {{-5, -5, 0, 0}}, {{-5, -5, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HRGN region = Make(c.in);
    ASSERT_NE(region, 0u);
    ExpectRects(region, c.bands);
    RECT box;
    // The region type follows the band count: none is NULLREGION, one is SIMPLEREGION, and more is
    // COMPLEXREGION.
    EXPECT_EQ(GetRgnBox(region, &box), c.bands.empty()       ? NULLREGION
                                       : c.bands.size() == 1 ? SIMPLEREGION
                                                             : COMPLEXREGION);
    DeleteObject(region);
  }
  // Inverted rectangles inside region data are dropped, as the second case shows, but
  // CreateRectRgn swaps flipped corners, so (10,10,0,0) becomes (0,0,10,10).
  const HRGN flipped = CreateRectRgn(10, 10, 0, 0);
  ExpectRects(flipped, {{0, 0, 10, 10}});
  DeleteObject(flipped);
}

TEST(Regions, RegionsBuiltUpInPlaceKeepTheOneForm) {
  // Each rectangle is added to the region with the region as destination,
  // the way a region is built up batch by batch.
  struct Case {
    const char* name;
    std::vector<RECT> added;
    std::vector<RECT> bands;
  };
  // In "a new row completes the one above", the first two parts give (0,0,2,1) and (0,1,5,2).
  // Adding (2,0,5,1) widens row 0 to 0..5, equal to row 1, so the two rows must merge into
  // (0,0,5,2).
  const Case cases[] = {
      {"equal rows one below the other",
       {{0, 0, 5, 1}, {0, 1, 5, 2}, {0, 2, 5, 3}},
       {{0, 0, 5, 3}}},
      {"a row equal to the one above after a different one",
       {{0, 0, 5, 1}, {0, 1, 3, 2}, {0, 2, 3, 3}},
       {{0, 0, 5, 1}, {0, 1, 3, 3}}},
      {"a new row completes the one above",
       {{0, 0, 2, 1}, {0, 1, 5, 2}, {2, 0, 5, 1}},
       {{0, 0, 5, 2}}},
      {"two spans per row",
       {{0, 0, 1, 1}, {3, 0, 4, 1}, {0, 1, 1, 2}, {3, 1, 4, 2}},
       {{0, 0, 1, 2}, {3, 0, 4, 2}}},
      {"below a gap", {{0, 0, 5, 1}, {0, 2, 5, 3}}, {{0, 0, 5, 1}, {0, 2, 5, 3}}},
      {"above everything", {{0, 5, 5, 6}, {0, 4, 5, 5}}, {{0, 4, 5, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from an empty region. Each CombineRgn below names it as both destination and first
    // source.
    const HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : c.added) {
      const HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    }
    ExpectRects(region, c.bands);
    DeleteObject(region);
  }
}

// Every malformed buffer must be refused with a null handle, and only the well-formed one, under
// the identity transform, yields a region.
TEST(Regions, RegionDataIsCheckedBeforeItIsRead) {
  const std::vector<RECT> rects = {{0, 0, 1, 1}, {2, 2, 3, 3}};
  const std::vector<char> good = Data(rects);
  const auto* data = reinterpret_cast<const RGNDATA*>(good.data());
  const auto size = static_cast<DWORD>(good.size());
  EXPECT_EQ(ExtCreateRegion(nullptr, size, nullptr), 0u);
  // A size one byte short of the header is refused before any field of the header is read.
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) - 1, data), 0u);
  // The count must lie within the bytes given.
  EXPECT_EQ(ExtCreateRegion(nullptr, size - 1, data), 0u);
  std::vector<char> huge = good;
  const DWORD many = 0x10000001;  // times 16 wraps around 32 bits
  // Offset 8 is nCount, after dwSize and iType. The product 0x10000001 times 16 is 0x100000010,
  // which wraps to 16 in 32 bits; a check on that product alone would let a count far beyond the
  // buffer through.
  std::copy_n(reinterpret_cast<const char*>(&many), 4, huge.data() + 8);
  EXPECT_EQ(ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(huge.data())), 0u);
  // A dwSize of 28 differs from the header's real size, and a type of 2 is not RDH_RECTANGLES;
  // each is refused even though the rectangles that follow are valid.
  const std::vector<char> badSize = Data(rects, 28);
  EXPECT_EQ(ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(badSize.data())), 0u);
  const std::vector<char> badType = Data(rects, sizeof(RGNDATAHEADER), 2);
  EXPECT_EQ(ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(badType.data())), 0u);
  XFORM scale;
  scale.eM11 = 2;
  // A transform that scales is refused. The default-constructed XFORM below is used as the
  // identity, which is accepted.
  EXPECT_EQ(ExtCreateRegion(&scale, size, data), 0u);
  const XFORM identity;
  const HRGN region = ExtCreateRegion(&identity, size, data);
  EXPECT_NE(region, 0u);

  // Reading back: the size asked for, then all of it or nothing.
  const DWORD needed = GetRegionData(region, 0, nullptr);
  EXPECT_EQ(needed, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  // The buffer holds 8 spare bytes, so the larger size passed next fits in memory.
  std::vector<char> out(needed + 8);
  EXPECT_EQ(GetRegionData(region, needed - 1, reinterpret_cast<RGNDATA*>(out.data())), 0u);
  // A larger buffer is accepted, and the call returns the size passed rather than the size needed.
  EXPECT_EQ(GetRegionData(region, needed + 8, reinterpret_cast<RGNDATA*>(out.data())), needed + 8);
  const auto* header = reinterpret_cast<const RGNDATAHEADER*>(out.data());
  EXPECT_EQ(header->nCount, 2u);
  // rcBound spans both rectangles: from (0,0) to (3,3).
  EXPECT_TRUE(Same(header->rcBound, RECT{0, 0, 3, 3}));
  DeleteObject(region);
}

TEST(Regions, PointsOnTheRightAndBottomEdgesAreOutside) {
  // The bands are the rows 0 to 2, holding spans 0..4 and 6..8, and the row 2 to 3, holding the
  // span 2..5. So (4,1) lies on the first span's right edge and is outside, while (4,2) falls
  // inside the lower span.
  const HRGN region = Make({{0, 0, 4, 2}, {6, 0, 8, 2}, {2, 2, 5, 3}});
  const struct {
    int x, y;
    bool in;
  } points[] = {{0, 0, true},  {3, 1, true},  {4, 1, false},  {5, 0, false}, {6, 1, true},
                {7, 0, true},  {8, 0, false}, {2, 2, true},   {4, 2, true},  {5, 2, false},
                {1, 2, false}, {2, 3, false}, {-1, 0, false}, {0, -1, false}};
  for (const auto& p : points)
    EXPECT_EQ(PtInRegion(region, p.x, p.y) != 0, p.in) << p.x << "," << p.y;
  // A null region handle gives no hit rather than an error value.
  EXPECT_FALSE(PtInRegion(0, 0, 0));
  DeleteObject(region);
}

TEST(Regions, CombinationsMatchAPixelGrid) {
  // Random rectangle sets on a 24 x 24 grid, combined every way; the result
  // must hold exactly the grid points the operation says, in the one banded
  // form (the form of the same points built as runs in one go).
  std::uint32_t seed = 99;
  // A linear congruential step with a fixed seed, so every run sees the same 200 rounds. Bits from
  // 8 up are used because the low bits of such a generator repeat on short cycles.
  auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  auto randomRects = [&] {
    // Short rectangles, many of them one row high, so that one side's bands
    // often lie wholly above or below the other's.
    std::vector<RECT> rects(static_cast<std::size_t>(1 + next(8)));
    for (RECT& r : rects) {
      r.left = next(20);
      r.top = next(24);
      r.right = r.left + 1 + next(8);
      r.bottom = r.top + 1 + next(3);
    }
    return rects;
  };
  const int modes[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY};
  for (int round = 0; round < 200; ++round) {
    const HRGN a = Make(randomRects()), b = Make(randomRects());
    for (int mode : modes) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", mode " << mode);
      const HRGN result = CreateRectRgn(0, 0, 0, 0);
      const int type = CombineRgn(result, a, b, mode);
      std::vector<RECT> runs;
      // Each point is tested against both sources and the result. The first wrong point stops the
      // round, because ASSERT returns from the test.
      for (int y = -1; y < 30; ++y)
        for (int x = -1; x < 30; ++x) {
          const bool inA = PtInRegion(a, x, y), inB = PtInRegion(b, x, y);
          const bool want = mode == RGN_AND    ? inA && inB
                            : mode == RGN_OR   ? inA || inB
                            : mode == RGN_XOR  ? inA != inB
                            : mode == RGN_DIFF ? inA && !inB
                                               : inA;
          ASSERT_EQ(PtInRegion(result, x, y) != 0, want) << x << "," << y;
          // Every wanted point becomes a 1 x 1 rectangle. Make merges these runs into the banded
          // form, which is the reference for the result's exact rectangles and not only for its
          // points.
          if (want) runs.push_back(RECT{x, y, x + 1, y + 1});
        }
      const HRGN expected = Make(runs);
      EXPECT_TRUE(EqualRgn(result, expected));
      ExpectRects(result, Rects(expected));
      // The same with the first source as the destination (the form a
      // region built up batch by batch takes).
      const HRGN inPlace = CreateRectRgn(0, 0, 0, 0);
      // Copying a into inPlace gives the destination the form a built-up region has, before the
      // mode is applied in place.
      CombineRgn(inPlace, a, a, RGN_COPY);
      // The type returned in place must match the one returned with a separate destination, and
      // the rectangles must match the reference too.
      EXPECT_EQ(CombineRgn(inPlace, inPlace, b, mode), type);
      ExpectRects(inPlace, Rects(expected));
      DeleteObject(inPlace);
      const std::size_t count = Rects(result).size();
      // The returned type is checked against the band count of the result, so a region that
      // reports itself as simple must hold exactly one band.
      EXPECT_EQ(type, count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION);
      DeleteObject(expected);
      DeleteObject(result);
    }
    DeleteObject(a);
    DeleteObject(b);
  }
}

TEST(Regions, InvalidHandlesAndModesAreRefused) {
  const HRGN a = CreateRectRgn(0, 0, 2, 2);
  const HRGN b = CreateRectRgn(1, 1, 3, 3);
  // Mode 0 is none of the RGN_ modes. A null second source, a brush handle and a deleted region
  // are each refused with ERROR as well.
  EXPECT_EQ(CombineRgn(a, a, b, 0), ERROR);
  EXPECT_EQ(CombineRgn(a, a, 0, RGN_OR), ERROR);
  // A brush is no region.
  const HBRUSH brush = CreateSolidBrush(0);
  EXPECT_EQ(CombineRgn(a, a, brush, RGN_OR), ERROR);
  DeleteObject(brush);
  DeleteObject(b);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), ERROR);  // deleted
  RECT box;
  // Once b is deleted, its handle also fails GetRgnBox and reads back no data at all.
  EXPECT_EQ(GetRgnBox(b, &box), ERROR);
  EXPECT_EQ(GetRegionData(b, 0, nullptr), 0u);
  DeleteObject(a);
}

}  // namespace
