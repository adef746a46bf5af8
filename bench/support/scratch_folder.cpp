#include "bench/support/scratch_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

TBenchScratch::TBenchScratch(const std::string& name) {
  FFolder = (std::filesystem::temp_directory_path() / ("cristallo-" + name + "-XXXXXX")).string();
  if (!mkdtemp(FFolder.data())) throw std::runtime_error("cannot make a folder for " + name);
}

TBenchScratch::~TBenchScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}
