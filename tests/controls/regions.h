// What the control tests share for comparing regions: a region's rectangles,
// a region made of rectangles, and RECTs that compare and print.
#pragma once

#include <algorithm>
#include <ostream>
#include <vector>

#include "platform/win32.h"

namespace controls_test {

// The region's rectangles in band order.
inline std::vector<RECT> Rects(HRGN region) {
  std::vector<RECT> out;
  const DWORD bytes = GetRegionData(region, 0, nullptr);
  if (bytes < sizeof(RGNDATAHEADER)) return out;
  std::vector<char> data(bytes);
  auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
  if (GetRegionData(region, bytes, rgn) != bytes) return out;
  out.resize(rgn->rdh.nCount);
  std::copy_n(reinterpret_cast<const RECT*>(data.data() + sizeof(RGNDATAHEADER)), out.size(),
              out.begin());
  return out;
}

// A region made of the rectangles in one ExtCreateRegion call.
inline HRGN RegionOf(const std::vector<RECT>& rects) {
  std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATAHEADER header;
  header.dwSize = sizeof(RGNDATAHEADER);
  header.iType = RDH_RECTANGLES;
  header.nCount = static_cast<DWORD>(rects.size());
  std::copy_n(reinterpret_cast<const char*>(&header), sizeof header, data.data());
  std::copy_n(reinterpret_cast<const char*>(rects.data()), rects.size() * sizeof(RECT),
              data.data() + sizeof header);
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                         reinterpret_cast<const RGNDATA*>(data.data()));
}

}  // namespace controls_test

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
