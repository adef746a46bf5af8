// Where a benchmark program writes the files it generates: a fresh folder
// under the system's temporary folder, removed with everything in it when the
// object goes.
#pragma once

#include <string>

class TBenchScratch {
 public:
  // `name` tells whose folder it is ("bench-bin"). Throws
  // std::runtime_error when the folder cannot be made.
  explicit TBenchScratch(const std::string& name);
  ~TBenchScratch();
  TBenchScratch(const TBenchScratch&) = delete;
  TBenchScratch& operator=(const TBenchScratch&) = delete;

  // The full path of `name` in the folder.
  std::string File(const std::string& name) const { return FFolder + "/" + name; }

 private:
  std::string FFolder;
};
