#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

TAtomicFile::~TAtomicFile() { Abandon(); }

bool TAtomicFile::Fail(int code) {
  if (error_.empty()) error_ = std::system_category().message(code);
  return false;
}

bool TAtomicFile::Open(const std::string& path) {
  fs::path target(path);
  std::error_code error;
  if (fs::is_symlink(target, error)) {
    const fs::path resolved = fs::canonical(target, error);
    if (!error) target = resolved;
  }
  if (target.filename().empty()) return Fail(EISDIR);
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
    keepMode_ = true;
    oldMode_ = old.st_mode & 07777;
  }
  target_ = target.string();
  // A unique name beside the target, so the rename stays within one file system.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = (folder / ("." + target.filename().string() + "." + std::to_string(random() % 1000000000) + ".tmp")).string();
    fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temporary_.clear();
    return Fail(errno);
  }
  return true;
}

bool TAtomicFile::Write(const void* data, size_t size) {
  if (!WriteAt(size_, data, size)) return false;
  size_ += static_cast<int64_t>(size);
  return true;
}

bool TAtomicFile::WriteAt(int64_t offset, const void* data, size_t size) {
  if (fd_ < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    p += n;
    offset += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool TAtomicFile::Commit() {
  if (fd_ < 0) return false;
  if (::fsync(fd_) != 0) Fail(errno);
  if (keepMode_) (void)::fchmod(fd_, oldMode_);  // best effort
  if (::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (error_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  if (!error_.empty()) {
    Abandon();
    return false;
  }
  temporary_.clear();
  // Make the rename itself durable; a folder that cannot be synced is no failure of the save.
  const fs::path folder = fs::path(target_).has_parent_path() ? fs::path(target_).parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

void TAtomicFile::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}
