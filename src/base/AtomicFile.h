#pragma once
// Writing a file so that a failure never destroys the one it replaces: the bytes go to a
// temporary file beside the target, which is synced and renamed over it. Writing through
// a symbolic link replaces the file it names; an existing file keeps its permissions.
#include <sys/types.h>

#include <cstdint>
#include <string>

class TAtomicFile {
 public:
  TAtomicFile() = default;
  ~TAtomicFile();  // an uncommitted file is removed
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  bool Open(const std::string& target);
  bool Write(const void* data, size_t size);             // at the end
  bool WriteAt(int64_t offset, const void* data, size_t size);  // patches what is written
  int64_t Position() const { return size_; }
  bool Commit();
  void Abandon();
  // The system's reason for the first failure.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(int code);
  std::string target_, temporary_;
  int fd_ = -1;
  int64_t size_ = 0;
  bool keepMode_ = false;
  mode_t oldMode_ = 0;
  std::string error_;
};
