// Banded region arithmetic: the band walk that unions, intersects and
// subtracts two regions, and building a region from loose rectangles.
#include "platform/internal/bands.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace platform::internal {
namespace {

struct Span {
  LONG left;
  LONG right;
};

// One band of a banded list: rectangles [first, last) share top and bottom.
struct BandRef {
  LONG top;
  LONG bottom;
  std::size_t first;
  std::size_t last;
};

std::vector<BandRef> SplitBands(const Bands& r) {
  std::vector<BandRef> out;
  for (std::size_t i = 0; i < r.size();) {
    std::size_t j = i + 1;
    while (j < r.size() && r[j].top == r[i].top) ++j;
    out.push_back(BandRef{r[i].top, r[i].bottom, i, j});
    i = j;
  }
  return out;
}

// Appends bands in order, merging a band into the one above it when they
// touch and hold the same spans.
class Builder {
 public:
  void Add(LONG top, LONG bottom, const std::vector<Span>& spans) {
    if (spans.empty() || top >= bottom) return;
    if (previousBand < built.size() && built[previousBand].bottom == top &&
        built.size() - previousBand == spans.size() &&
        std::equal(
            spans.begin(), spans.end(), built.begin() + static_cast<long>(previousBand),
            [](const Span& s, const RECT& r) { return s.left == r.left && s.right == r.right; })) {
      for (std::size_t i = previousBand; i < built.size(); ++i) built[i].bottom = bottom;
      return;
    }
    previousBand = built.size();
    for (const Span& s : spans) built.push_back(RECT{s.left, top, s.right, bottom});
  }
  void AddBand(LONG top, LONG bottom, const Bands& from, const BandRef& band) {
    scratchSpans.clear();
    for (std::size_t i = band.first; i < band.last; ++i)
      scratchSpans.push_back(Span{from[i].left, from[i].right});
    Add(top, bottom, scratchSpans);
  }
  Bands Take() { return std::move(built); }

 private:
  Bands built;
  std::size_t previousBand = static_cast<std::size_t>(-1);
  std::vector<Span> scratchSpans;
};

bool Apply(SetOp op, bool a, bool b) {
  switch (op) {
    case SetOp::And:
      return a && b;
    case SetOp::Or:
      return a || b;
    case SetOp::Xor:
      return a != b;
    case SetOp::Diff:
      return a && !b;
  }
  return false;
}

// Spans of one band of each side combined by `op`: a walk over the edges of
// both (each list is sorted, disjoint and non-touching, so its edges strictly
// increase and the count of edges passed tells inside from outside).
void MergeSpans(const Bands& a, const BandRef& ba, const Bands& b, const BandRef& bb, SetOp op,
                std::vector<Span>& out) {
  out.clear();
  const std::size_t na = 2 * (ba.last - ba.first), nb = 2 * (bb.last - bb.first);
  auto edge = [](const Bands& r, const BandRef& band, std::size_t i) {
    const RECT& rect = r[band.first + i / 2];
    return i % 2 ? rect.right : rect.left;
  };
  std::size_t i = 0, j = 0;
  bool inside = false;
  LONG start = 0;
  while (i < na || j < nb) {
    const LONG xa = i < na ? edge(a, ba, i) : std::numeric_limits<LONG>::max();
    const LONG xb = j < nb ? edge(b, bb, j) : std::numeric_limits<LONG>::max();
    const LONG x = std::min(xa, xb);
    if (xa == x) ++i;
    if (xb == x) ++j;
    const bool now = Apply(op, i % 2 == 1, j % 2 == 1);
    if (now && !inside) start = x;
    if (!now && inside) {
      if (!out.empty() && out.back().right == start)
        out.back().right = x;  // spans of the two sides that touch
      else
        out.push_back(Span{start, x});
    }
    inside = now;
  }
}

}  // namespace

Bands CombineBands(const Bands& a, const Bands& b, SetOp op) {
  const bool keepA = Apply(op, true, false);
  const bool keepB = Apply(op, false, true);
  const std::vector<BandRef> bandsA = SplitBands(a), bandsB = SplitBands(b);
  Builder out;
  std::vector<Span> spans;
  std::size_t ia = 0, ib = 0;
  LONG y = std::numeric_limits<LONG>::min();  // everything above y is done
  while (ia < bandsA.size() && ib < bandsB.size()) {
    const BandRef& ra = bandsA[ia];
    const BandRef& rb = bandsB[ib];
    const LONG topA = std::max(ra.top, y), topB = std::max(rb.top, y);
    if (topA < topB) {
      const LONG bottom = std::min(ra.bottom, topB);
      if (keepA) out.AddBand(topA, bottom, a, ra);
      y = bottom;
      if (bottom == ra.bottom) ++ia;
    } else if (topB < topA) {
      const LONG bottom = std::min(rb.bottom, topA);
      if (keepB) out.AddBand(topB, bottom, b, rb);
      y = bottom;
      if (bottom == rb.bottom) ++ib;
    } else {
      const LONG bottom = std::min(ra.bottom, rb.bottom);
      MergeSpans(a, ra, b, rb, op, spans);
      out.Add(topA, bottom, spans);
      y = bottom;
      if (bottom == ra.bottom) ++ia;
      if (bottom == rb.bottom) ++ib;
    }
  }
  for (; ia < bandsA.size(); ++ia)
    if (keepA) out.AddBand(std::max(bandsA[ia].top, y), bandsA[ia].bottom, a, bandsA[ia]);
  for (; ib < bandsB.size(); ++ib)
    if (keepB) out.AddBand(std::max(bandsB[ib].top, y), bandsB[ib].bottom, b, bandsB[ib]);
  return out.Take();
}

void CombineBandsInPlace(Bands& a, const Bands& b, SetOp op) {
  if (b.empty() || !Apply(op, true, false)) {
    a = CombineBands(a, b, op);
    return;
  }
  // Rectangles ending at or above b's top stay; bottoms never decrease along
  // the list, and a band's rectangles share theirs, so this splits between
  // bands.
  const LONG top = b.front().top;
  const auto split =
      std::partition_point(a.begin(), a.end(), [top](const RECT& r) { return r.bottom <= top; });
  const std::size_t kept = static_cast<std::size_t>(split - a.begin());
  const Bands tail = CombineBands(Bands(split, a.end()), b, op);
  a.resize(kept);
  std::size_t from = 0;
  if (kept > 0 && !tail.empty() && a.back().bottom == tail.front().top) {
    // The last kept band and the first new one touch: merge them when they
    // hold the same rectangles side by side.
    std::size_t last = kept;
    while (last > 0 && a[last - 1].top == a.back().top) --last;
    std::size_t first = 0;
    while (first < tail.size() && tail[first].top == tail.front().top) ++first;
    const bool same =
        kept - last == first && std::equal(a.begin() + static_cast<long>(last), a.end(),
                                           tail.begin(), [](const RECT& p, const RECT& q) {
                                             return p.left == q.left && p.right == q.right;
                                           });
    if (same) {
      for (std::size_t i = last; i < kept; ++i) a[i].bottom = tail.front().bottom;
      from = first;
    }
  }
  a.insert(a.end(), tail.begin() + static_cast<long>(from), tail.end());
}

Bands BandsFromRects(std::span<const RECT> rects) {
  std::vector<RECT> live;
  live.reserve(rects.size());
  for (const RECT& r : rects)
    if (r.left < r.right && r.top < r.bottom) live.push_back(r);
  if (live.empty()) return {};
  std::sort(live.begin(), live.end(), [](const RECT& p, const RECT& q) { return p.top < q.top; });
  std::vector<LONG> edges;
  edges.reserve(live.size() * 2);
  for (const RECT& r : live) {
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  // Sweep down the distinct edges, keeping the rectangles that cover the
  // current band; each band's spans are the union of theirs.
  Builder out;
  std::vector<const RECT*> active;
  std::vector<Span> spans;
  std::size_t next = 0;
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const LONG top = edges[e], bottom = edges[e + 1];
    std::erase_if(active, [top](const RECT* r) { return r->bottom <= top; });
    while (next < live.size() && live[next].top == top) active.push_back(&live[next++]);
    if (active.empty()) continue;
    std::sort(active.begin(), active.end(),
              [](const RECT* p, const RECT* q) { return p->left < q->left; });
    spans.clear();
    for (const RECT* r : active) {
      if (!spans.empty() && r->left <= spans.back().right)
        spans.back().right = std::max(spans.back().right, r->right);
      else
        spans.push_back(Span{r->left, r->right});
    }
    out.Add(top, bottom, spans);
  }
  return out.Take();
}

bool BandsContain(const Bands& bands, int x, int y) {
  // Bottoms never decrease along the list: the first rectangle ending below
  // y starts the only band that can hold it.
  auto it = std::partition_point(bands.begin(), bands.end(),
                                 [y](const RECT& r) { return r.bottom <= y; });
  if (it == bands.end() || it->top > y) return false;
  for (const LONG top = it->top; it != bands.end() && it->top == top; ++it)
    if (x >= it->left && x < it->right) return true;
  return false;
}

RECT BandsBox(const Bands& bands) {
  if (bands.empty()) return RECT{};
  RECT box{bands.front().left, bands.front().top, bands.front().right, bands.back().bottom};
  for (const RECT& r : bands) {
    box.left = std::min(box.left, r.left);
    box.right = std::max(box.right, r.right);
  }
  return box;
}

bool SameBands(const Bands& a, const Bands& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RECT& p, const RECT& q) {
    return p.left == q.left && p.top == q.top && p.right == q.right && p.bottom == q.bottom;
  });
}

}  // namespace platform::internal
