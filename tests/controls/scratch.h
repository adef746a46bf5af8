// What the control tests share: a scratch folder for bitmap files and region
// comparison helpers.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/bmp_writer.h"

namespace controls_test {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ctrl-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes the bytes as `name` and returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = File(name);
    bmpwriter::WriteFile(path, bytes);
    return path;
  }

 private:
  std::string path_;
};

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
