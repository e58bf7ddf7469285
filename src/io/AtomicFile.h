#pragma once
// Writing a file so that a failure never destroys the one it replaces: the bytes go to a
// temporary file beside the target, which is flushed and renamed over it.
#include <cstdint>
#include <cstdio>
#include <string>

class TAtomicFile {
 public:
  TAtomicFile() = default;
  ~TAtomicFile();  // an uncommitted file is removed
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  bool Open(const std::string& target);
  bool Write(const void* data, size_t size);
  bool WriteAt(int64_t offset, const void* data, size_t size);  // then back to the end
  int64_t Position() const;
  // Flushes, syncs and renames over the target.
  bool Commit();
  void Abandon();
  // The system's reason for the first failure.
  const std::string& Error() const { return error_; }

 private:
  bool Fail();
  std::string target_, temporary_;
  std::FILE* file_ = nullptr;
  std::string error_;
};
