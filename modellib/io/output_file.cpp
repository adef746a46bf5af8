#include "modellib/io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "modellib/io/error_base.h"
#include "modellib/io/file_bytes.h"

namespace {

constexpr const char* kCreateError = "FileCreateError";
constexpr const char* kCreateText = "Unable to create file";
constexpr const char* kWriteError = "StreamWriteError";
constexpr const char* kWriteText = "Stream write error on";

// The folder part of a path with its separator ("" for a bare name).
std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  const size_t slash = path.find_last_of("/\\:");
#else
  const size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  return path.substr(FolderOf(path).size());
}

#ifndef _WIN32
// The file a name finally designates: symbolic links followed (a relative
// link from the link's own folder), the last one possibly dangling, so that a
// link to a file not yet written creates that file. Returns an errno value.
int ResolveLinks(const std::string& name, std::string* target) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = path;
      return 0;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;  // grew meanwhile
    link.resize(static_cast<size_t>(n));
    path = link.empty() || link[0] == '/' ? link : FolderOf(path) + link;
  }
  return ELOOP;
}
#endif

// A name no other file in the folder has yet, for the temporary: hidden, and
// never one a user would pick ("NAME.partial" may well be theirs).
std::string TemporaryName(const std::string& target, std::mt19937_64& random) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 10; ++i) suffix += kDigits[random() % 36];
  return FolderOf(target) + "." + BaseNameOf(target) + "." + suffix + ".tmp";
}

}  // namespace

TOutputFile::TOutputFile(std::string fileName) : FFileName(std::move(fileName)) {
  if (FFileName.empty() || FFileName.find('\0') != std::string::npos)
    Fail(kCreateError, kCreateText, FFileName.empty() ? ENOENT : EINVAL);
  if (FFileName == "-") {
    FFile = stdout;
    return;
  }
#ifdef _WIN32
  FTarget = FFileName;
  struct stat st;
  if (stat(FTarget.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(kCreateError, kCreateText, EISDIR);
  // Devices ("NUL", "CON") are written straight through, as the C runtime
  // opens them.
  const bool direct = stat(FTarget.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  const int mode = _S_IREAD | _S_IWRITE;
#else
  if (const int error = ResolveLinks(FFileName, &FTarget)) Fail(kCreateError, kCreateText, error);
  struct stat st;
  const bool exists = stat(FTarget.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) Fail(kCreateError, kCreateText, errno);
  if (exists && S_ISDIR(st.st_mode)) Fail(kCreateError, kCreateText, EISDIR);
  // A pipe's reader or a terminal wants the bytes themselves; renaming over
  // them would cut the reader off (or, as root, replace a device node).
  const bool direct = exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
  if (exists && !direct && !S_ISREG(st.st_mode))
    Fail(kCreateError, kCreateText, EINVAL);  // a block device or a socket
  // Replacing a file its owner made read-only would defeat the point.
  if (exists && !direct && access(FTarget.c_str(), W_OK) != 0) Fail(kCreateError, kCreateText, errno);
  // The replaced file's permissions carry over to its successor.
  const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
#endif
  int fd = -1;
  if (direct) {
    FTarget.clear();
    fd = open(FFileName.c_str(), O_WRONLY | O_TRUNC | kFileOpenFlags);
    if (fd < 0) Fail(kCreateError, kCreateText, errno);
  } else {
    std::mt19937_64 random(std::random_device{}() ^
                           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; fd < 0; ++attempt) {
      const std::string name = TemporaryName(FTarget, random);
      fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | kFileOpenFlags, mode);
      if (fd >= 0) {
        FTemporary = name;
      } else if (errno != EEXIST || attempt >= 100) {
        Fail(kCreateError, kCreateText, errno);
      }
    }
#ifndef _WIN32
    // open() applied the umask; an existing file's own mode is kept whole.
    if (exists) (void)fchmod(fd, mode);
#endif
  }
  FFile = fdopen(fd, "wb");
  if (FFile == nullptr) {
    const int error = errno;
    close(fd);
    if (!FTemporary.empty()) std::remove(FTemporary.c_str());
    FTemporary.clear();
    Fail(kCreateError, kCreateText, error);
  }
}

TOutputFile::~TOutputFile() {
  if (FFile != nullptr && FFile != stdout) std::fclose(FFile);
  if (!FCommitted && !FTemporary.empty()) std::remove(FTemporary.c_str());
}

void TOutputFile::Write(const void* data, std::size_t size) {
  if (FFile == nullptr) Fail(kWriteError, kWriteText, EBADF);
  if (size != 0 && std::fwrite(data, 1, size, FFile) != size) {
    const int error = errno;
    Close();
    Fail(kWriteError, kWriteText, error);
  }
  FWritten += size;
#ifdef __linux__
  // Commit waits until the whole file is on the disk. The disk starts on
  // each stretch as soon as it is written, while the rest is being made, so
  // that little is left to wait for at the end.
  constexpr std::uint64_t kStretch = std::uint64_t{8} << 20;
  if (!FTemporary.empty() && FWritten - FStartedTo >= kStretch && std::fflush(FFile) == 0) {
    (void)sync_file_range(fileno(FFile), static_cast<off_t>(FStartedTo),
                          static_cast<off_t>(FWritten - FStartedTo), SYNC_FILE_RANGE_WRITE);
    FStartedTo = FWritten;
  }
#endif
}

void TOutputFile::Commit() {
  if (FFile == nullptr) Fail(kWriteError, kWriteText, EBADF);
  if (FFile == stdout) {
    FFile = nullptr;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) Fail(kWriteError, kWriteText, errno ? errno : EIO);
    FCommitted = true;
    return;
  }
  int error = 0;
  if (std::fflush(FFile) != 0) error = errno ? errno : EIO;
#ifndef _WIN32
  // On the disk before the name points at it: a crash after the rename must
  // not leave an empty file where the old one was.
  if (error == 0 && !FTemporary.empty() && fsync(fileno(FFile)) != 0) error = errno;
#endif
  if (std::fclose(FFile) != 0 && error == 0) error = errno ? errno : EIO;
  FFile = nullptr;
  if (error != 0) Fail(kWriteError, kWriteText, error);
  if (!FTemporary.empty()) {
#ifdef _WIN32
    // std::filesystem's rename replaces an existing file, where std::rename
    // refuses.
    std::error_code ec;
    std::filesystem::rename(FTemporary, FTarget, ec);
    if (ec) Fail(kWriteError, kWriteText, ec.message());
#else
    if (std::rename(FTemporary.c_str(), FTarget.c_str()) != 0) Fail(kWriteError, kWriteText, errno);
#endif
  }
  FCommitted = true;
}

void TOutputFile::Close() {
  if (FFile != nullptr && FFile != stdout) std::fclose(FFile);
  FFile = nullptr;
}

void TOutputFile::Fail(const char* typeName, const char* what, int error) {
  Fail(typeName, what, std::string(std::strerror(error)));
}

void TOutputFile::Fail(const char* typeName, const char* what, const std::string& cause) {
  if (!FTemporary.empty() && !FCommitted) {
    Close();
    std::remove(FTemporary.c_str());
    FTemporary.clear();
  }
  throw ModelError(typeName, std::string(what) + " \"" + FFileName + "\": " + cause);
}

void WriteOutputFile(const std::string& fileName, std::string_view bytes) {
  TOutputFile out(fileName);
  out.Write(bytes);
  out.Commit();
}
