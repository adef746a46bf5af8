#include "modellib/io/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "modellib/io/error_base.h"

// First version: always a temporary beside the name, renamed over it.
TOutputFile::TOutputFile(std::string fileName) : FFileName(std::move(fileName)) {
  if (FFileName.empty() || FFileName.find('\0') != std::string::npos)
    Fail("FileCreateError", "Unable to create file", EINVAL);
  FTarget = FFileName;
  FTemporary = FFileName + ".partial";
  FFile = std::fopen(FTemporary.c_str(), "wb");
  if (FFile == nullptr) {
    const int error = errno;
    FTemporary.clear();
    Fail("FileCreateError", "Unable to create file", error);
  }
}

TOutputFile::~TOutputFile() {
  if (FFile != nullptr) std::fclose(FFile);
  if (!FCommitted && !FTemporary.empty()) std::remove(FTemporary.c_str());
}

void TOutputFile::Write(const void* data, std::size_t size) {
  if (size != 0 && std::fwrite(data, 1, size, FFile) != size)
    Fail("StreamWriteError", "Stream write error on", errno);
}

void TOutputFile::Commit() {
  const bool flushed = std::fflush(FFile) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(FFile) == 0;
  FFile = nullptr;
  if (!flushed || !closed) Fail("StreamWriteError", "Stream write error on", flushError);
  if (!FTemporary.empty()) {
    std::error_code ec;
    std::filesystem::rename(FTemporary, FTarget, ec);
    if (ec) Fail("StreamWriteError", "Stream write error on", ec.value());
  }
  FCommitted = true;
}

void TOutputFile::Fail(const char* typeName, const char* what, int error) {
  throw ModelError(typeName, std::string(what) + " \"" + FFileName + "\": " + std::strerror(error));
}

void WriteOutputFile(const std::string& fileName, std::string_view bytes) {
  TOutputFile out(fileName);
  out.Write(bytes);
  out.Commit();
}
