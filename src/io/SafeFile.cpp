/*
 * Reads a whole file under a size limit, and replaces a file by writing a temporary beside it,
 * syncing it and renaming it over the target. Both return false with reason set to the system's
 * message text. TFd closes its descriptor on every early return, and Release hands it over when it
 * must be closed explicitly.
 */
#include "io/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

std::string Reason(int error) { return std::system_category().message(error); }

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// write may take only part of the buffer, so the loop resumes after the bytes taken and retries
// calls that a signal interrupted; on any other error, errno stays as write left it for the
// caller.
bool WriteAll(int fd, const uint8_t* p, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& reason, size_t maxSize) {
  data.clear();
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    reason = Reason(errno);
    return false;
  }
  struct stat st {};
  // A failed fstat is not fatal: the read loop's own size check still applies.
  if (::fstat(fd.Get(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      reason = Reason(EISDIR);
      return false;
    }
    // Regular files over maxSize are refused before any read, and the rest get exactly the room
    // they need.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxSize) {
      reason = Reason(EFBIG);
      return false;
    }
    if (S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
  }
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = Reason(errno);
      data.clear();
      return false;
    }
    if (n == 0) break;
    if (data.size() + static_cast<size_t>(n) > maxSize) {  // a file that grows, or no regular file
      reason = Reason(EFBIG);
      data.clear();
      return false;
    }
    data.insert(data.end(), buffer, buffer + n);
  }
  return true;
}

bool WriteFileReplacing(const std::string& path, const void* data, size_t size, std::string& reason) {
  namespace fs = std::filesystem;
  fs::path target(path);
  std::error_code error;
  // A symbolic link is resolved so the rename replaces the file it points to, not the link; if
  // resolving fails, the link's own path is used.
  if (fs::is_symlink(target, error)) {
    const fs::path resolved = fs::canonical(target, error);
    if (!error) target = resolved;
  }
  // A path such as "songs/" names no file.
  if (target.filename().empty()) {
    reason = Reason(EISDIR);
    return false;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    reason = Reason(EISDIR);
    return false;
  }

  // A unique name beside the target, so the rename stays within one file system.
  std::random_device seed;
  std::mt19937_64 random(seed());
  fs::path temporary;
  int fd = -1;
  // O_EXCL makes open fail with EEXIST when the name is taken. Only that case tries another of up
  // to 100 names, such as ".a.tx.123456789.tmp" for "a.tx".
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder / ("." + target.filename().string() + "." + std::to_string(random() % 1000000000) + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    reason = Reason(errno);
    return false;
  }
  TFd file(fd);
  // The error code arrives as an argument, taken before close and unlink can change errno.
  const auto fail = [&](int code) {
    reason = Reason(code);
    if (file.Get() >= 0) ::close(file.Release());
    ::unlink(temporary.c_str());
    return false;
  };
  if (!WriteAll(file.Get(), static_cast<const uint8_t*>(data), size)) return fail(errno);
  if (::fsync(file.Get()) != 0) return fail(errno);
  // The replaced file's permission bits carry over; a new file keeps 0666 less the umask, as open
  // created it.
  if (exists) (void)::fchmod(file.Get(), old.st_mode & 07777);  // best effort
  if (::close(file.Release()) != 0) return fail(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);

  // Make the rename itself durable; a folder that cannot be synced is no failure of the save.
  TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) (void)::fsync(dir.Get());
  return true;
}
