// One way every program writes a file (.bin, .gltf, .glb, PNG).
//
// A regular file (or a name that does not exist yet) is written to a uniquely
// named temporary in the same folder, flushed, and only then renamed over the
// name; through a symbolic link the link's target is replaced and the link
// stays. A pipe, a character device and standard output ("-") are written
// straight through. A folder is refused. On any failure the old file is whole,
// no temporary is left and ModelError names the file and the cause.
//
// The temporary is ".NAME.RANDOM.tmp", created exclusively (a file of that
// name is never touched), with the replaced file's permissions; it is synced
// to the disk before the rename. A file that exists but cannot be written is
// refused rather than replaced. Standard output is flushed, not closed, by
// Commit: the program checks its closing (CheckStandardOutput).
#pragma once

#include <cstddef>
#include <cstdint>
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
  // Closes the file (never standard output), keeping the temporary.
  void Close();
  // Removes the temporary and raises "WHAT \"NAME\": CAUSE".
  [[noreturn]] void Fail(const char* typeName, const char* what, int error);
  [[noreturn]] void Fail(const char* typeName, const char* what, const std::string& cause);

  std::string FFileName;   // the name the caller gave
  std::string FTarget;     // the file replaced (a link's target), empty when direct
  std::string FTemporary;  // empty when written straight through
  std::FILE* FFile = nullptr;
  bool FCommitted = false;
  // Bytes written, and how many of them the system was asked to start
  // putting on the disk (see Write).
  std::uint64_t FWritten = 0, FStartedTo = 0;
};

// Writes the bytes to the file through TOutputFile, whole or not at all.
void WriteOutputFile(const std::string& fileName, std::string_view bytes);
