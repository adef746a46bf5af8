/*
 * Makes a unique temporary folder, removes it recursively on destruction, and writes each
 * generated input once per file name.
 */
#include "bench/support/scratch_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

TBenchScratch::TBenchScratch(const std::string& name) {
  FFolder = (std::filesystem::temp_directory_path() / ("cristallo-" + name + "-XXXXXX")).string();
  // mkdtemp replaces the trailing XXXXXX in FFolder's own buffer.
  if (!mkdtemp(FFolder.data())) throw std::runtime_error("cannot make a folder for " + name);
}

TBenchScratch::~TBenchScratch() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(FFolder, ignored);
}

const std::string& TBenchScratch::Generated(const std::string& stem, int megabytes,
                                            const std::string& ending, TWriter write) {
  const std::string name = stem + std::to_string(megabytes) + ending;
  auto [entry, added] = FGenerated.try_emplace(name, File(name));
  // Only the first request writes; 20 MB becomes 20 << 20 = 20971520 bytes.
  if (added) write(entry->second, int64_t{megabytes} << 20);
  return entry->second;
}
