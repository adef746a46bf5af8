// A scratch folder for tests that need real files: made fresh under the
// system's temporary folder, removed with everything in it when the object
// goes.
#pragma once

#include <filesystem>
#include <string>

class TScratchDir {
 public:
  // Throws std::runtime_error when the folder cannot be made.
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The full path of `name` in the folder, whether or not it exists.
  std::string File(const std::string& name) const;
  // Writes the bytes to `name` in the folder, replacing what was there, and
  // returns its full path; throws std::runtime_error when that fails.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path FPath;
};
