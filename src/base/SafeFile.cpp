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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& reason, size_t maxSize) {
  data.clear();
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    reason = Reason(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      reason = Reason(EISDIR);
      return false;
    }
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
  TAtomicFile file;
  if (file.Open(path, false) && file.Write(data, size) && file.Commit()) return true;
  reason = file.Error();
  return false;
}
