// Where a benchmark program writes the files it generates: a fresh folder
// under the system's temporary folder, removed with everything in it when the
// object goes.
#pragma once

#include <cstdint>
#include <map>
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

  // Writes a generated input of about `bytes` bytes to `path`.
  using TWriter = void (*)(const std::string& path, int64_t bytes);
  // The generated input of about `megabytes` MB ("model20.bin" for "model",
  // 20, ".bin"): written by `write` the first time it is asked for, so a run
  // pays only for the sizes it measures.
  const std::string& Generated(const std::string& stem, int megabytes, const std::string& ending,
                               TWriter write);

 private:
  std::string FFolder;
  std::map<std::string, std::string> FGenerated;  // file name -> path
};
