// One way every program writes a file (.bin, .gltf, .glb, PNG).
//
// A regular file (or a name that does not exist yet) is written to a uniquely
// named temporary in the same folder, flushed, and only then renamed over the
// name; through a symbolic link the link's target is replaced and the link
// stays. A pipe, a character device and standard output ("-") are written
// straight through. A folder is refused. On any failure the old file is whole,
// no temporary is left and ModelError names the file and the cause.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class TOutputFile {
 public:
  // Opens the output. Raises ModelError "FileCreateError" ("Unable to create
  // file \"NAME\": CAUSE") when it cannot be opened.
  explicit TOutputFile(std::string fileName);
  // Abandons the output unless Commit succeeded: the temporary is removed and
  // the file that had the name is untouched.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Appends bytes. Raises ModelError "StreamWriteError" ("Stream write error
  // on \"NAME\": CAUSE") when the bytes cannot be written.
  void Write(const void* data, std::size_t size);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

  // Flushes and puts the file in place; the same errors as Write.
  void Commit();

  const std::string& FileName() const { return FFileName; }

 private:
  [[noreturn]] void Fail(const char* typeName, const char* what, int error);

  std::string FFileName;   // the name the caller gave
  std::string FTarget;     // the file replaced (a link's target), empty when direct
  std::string FTemporary;  // empty when written straight through
  std::FILE* FFile = nullptr;
  bool FCommitted = false;
};

// Writes the bytes to the file through TOutputFile, whole or not at all.
void WriteOutputFile(const std::string& fileName, std::string_view bytes);
