#pragma once
// Writing a file so that a failure never destroys the one it replaces, at the disk's pace.
//
// A regular file (or a new one) is written into an unnamed temporary in the target's
// folder, synced, given a name and renamed over the target only when complete: a crash, a
// kill or a full disk leaves the old file as it was and no temporary behind. Where the
// file system has no unnamed temporaries a hidden named one is used, which
// RemoveTemporariesNow() deletes from a signal handler. Writing through a symbolic link
// replaces the file it names; a replaced file keeps its permission bits and owner.
//
// A character device, a FIFO or "-" (standard output) is written directly, front to back.
// A writer that patches what it wrote earlier says so when opening; its bytes then go to an
// unnamed spool file and are copied out on Commit. Other special files are refused.
//
// Bytes are gathered into 1 MiB pieces at 1 MiB-aligned offsets, so that the file system
// never works on part of a page; Reserve() lets a producer convert straight into them.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class TAtomicFile {
 public:
  TAtomicFile() = default;
  ~TAtomicFile();  // an uncommitted file is removed
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  static constexpr size_t kPieceBytes = size_t{1} << 20;

  // patchesBack: the writer will use WriteAt on bytes already written.
  bool Open(const std::string& target, bool patchesBack = true);
  bool Write(const void* data, size_t size);                    // at the end
  bool WriteAt(int64_t offset, const void* data, size_t size);  // patches (or extends) what is written
  // Room for size bytes at the end, valid until the next call; Advance(n) keeps the first n.
  uint8_t* Reserve(size_t size);
  void Advance(size_t size) { used_ += size; }
  int64_t Position() const { return bufferStart_ + static_cast<int64_t>(used_); }
  // The target is a device, a FIFO or standard output.
  bool IsStream() const { return streamFd_ >= 0; }
  bool Commit();
  void Abandon();
  // The system's reason for the first failure.
  const std::string& Error() const { return error_; }

  // Deletes the named temporaries of every file being written. Async-signal-safe.
  static void RemoveTemporariesNow();
  // True when path names the same file as other (both exist).
  static bool SameFile(const std::string& path, const std::string& other);

 private:
  bool Fail(int code);
  bool Fail(const std::string& reason);
  bool OpenStream(const std::string& path, bool patchesBack);
  bool OpenTemporary(const std::string& folder, const std::string& name);
  bool FlushPieces(bool all);
  bool WriteOut(const uint8_t* data, size_t size, int64_t offset);
  bool NameTemporary();
  bool CopySpoolToStream();
  void ForgetTemporary();

  std::string target_, temporary_, folder_;
  int fd_ = -1;
  int streamFd_ = -1;       // devices, FIFOs, standard output
  bool closeStream_ = false;
  bool spooled_ = false;    // fd_ is an unnamed spool of what goes to streamFd_
  bool unnamed_ = false;    // fd_ is an O_TMPFILE not yet linked
  int registered_ = -1;     // slot of temporary_ among those a signal removes
  bool replacing_ = false;
  mode_t oldMode_ = 0;
  uid_t oldOwner_ = 0;
  gid_t oldGroup_ = 0;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
  int64_t bufferStart_ = 0;  // file offset of buffer_[0], a multiple of kPieceBytes
  std::string error_;
};
