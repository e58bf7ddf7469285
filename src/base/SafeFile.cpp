/*
 * Whole-file input and output by descriptor. OpenRegularFile opens without blocking and rejects
 * anything but a regular file. ReadWholeFile builds on it and adds a byte limit.
 * WriteFileReplacing hands the bytes to TAtomicFile. TFd closes its descriptor on every early
 * return unless Release passes ownership to the caller.
 */
#include "base/SafeFile.h"

#include "base/AtomicFile.h"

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


}  // namespace

int OpenRegularFile(const std::string& path, int& error) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
  // from becoming the controlling one; the type check follows on the open descriptor, so the path
  // cannot change kind in between.
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) {
    error = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    error = errno;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // Reads of a regular file never block anyway; clear the flag so none is surprised by it.
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd.Release();
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& reason, size_t maxSize) {
  data.clear();
  int error = 0;
  TFd fd(OpenRegularFile(path, error));
  if (fd.Get() < 0) {
    // The system's text for EINVAL would not say what was wrong, so it gets a reason of its own.
    reason = error == EINVAL ? std::string("not a regular file") : Reason(error);
    return false;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) == 0) {
    // The size reported by fstat rejects an oversized file before any byte is read; the loop
    // checks again, because the file may grow while it is read.
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
      reason = Reason(EFBIG);
      return false;
    }
    data.reserve(static_cast<size_t>(st.st_size));
  }
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      // A read interrupted by a signal is retried, not reported.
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
  TAtomicFile file;
  // Each byte is written once, in order, so patching is not requested. The chain stops at the
  // first step that fails, and Error then holds that step's reason.
  if (file.Open(path, false) && file.Write(data, size) && file.Commit()) return true;
  reason = file.Error();
  return false;
}
