/*
 * Makes a folder with a fresh random name under the system temporary folder when constructed, and
 * removes it with everything in it when destroyed. File and Write build paths inside it. The name
 * comes from two random 32-bit values, and up to 100 names are tried before giving up.
 */
#include "tests/support/scratch_dir.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

TScratchDir::TScratchDir() {
  // A fresh name, taken only if no folder of that name exists yet: what
  // mkdtemp does, which Windows lacks.
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[40];
    std::snprintf(name, sizeof name, "cristallo-test-%08x%08x", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()));
    std::error_code ec;
    // create_directory returns false both when the name is taken and on error (recorded in ec), so
    // either way another name is tried.
    if (std::filesystem::create_directory(base / name, ec)) {
      FPath = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch folder");
}

TScratchDir::~TScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::filesystem::remove_all(FPath, ignored);
}

std::string TScratchDir::File(const std::string& name) const {
  return (FPath / name).string();
}

std::string TScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, so a failure while flushing the bytes also throws.
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}
