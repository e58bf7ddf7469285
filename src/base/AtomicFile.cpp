/*
 * Writes a file so that the target holds either its old contents or the complete new ones. Data
 * goes through a growing buffer into an unnamed O_TMPFILE file, or a registered hidden temporary
 * where those are unsupported. Commit syncs that file, gives it the old file's owner and mode,
 * names it if needed and renames it over the target. Standard output ("-"), character devices and
 * FIFOs are written as streams; when earlier bytes are to be patched, stream output is gathered in
 * a spool and copied out at Commit. The first error's reason is kept, and Commit or the
 * destructor's Abandon removes any temporary.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Named temporaries being written, kept where a signal handler can reach them without
// allocating or locking.
constexpr int kTemporarySlots = 16;
// A slot is claimed by compare-exchange, filled, then marked live with release;
// RemoveTemporariesNow reads live with acquire, so it only sees whole paths. Paths of 4096 bytes
// or more are not registered.
constexpr size_t kTemporaryPathBytes = 4096;
char gTemporaryPaths[kTemporarySlots][kTemporaryPathBytes];
std::atomic<bool> gTemporaryClaimed[kTemporarySlots];
std::atomic<bool> gTemporaryLive[kTemporarySlots];

// Returns the slot, or -1 when the path is too long or all 16 slots are taken; the temporary is
// still created, just not registered.
int RegisterTemporary(const std::string& path) {
  if (path.size() >= kTemporaryPathBytes) return -1;
  for (int i = 0; i < kTemporarySlots; ++i) {
    bool expected = false;
    if (gTemporaryClaimed[i].compare_exchange_strong(expected, true)) {
      std::memcpy(gTemporaryPaths[i], path.c_str(), path.size() + 1);
      gTemporaryLive[i].store(true, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

// Live is cleared before claimed, so a slot is not handed out again while its old path can still
// be seen as live.
void UnregisterTemporary(int slot) {
  if (slot < 0) return;
  gTemporaryLive[slot].store(false, std::memory_order_release);
  gTemporaryClaimed[slot].store(false, std::memory_order_release);
}

// For folder "d" and name "loop.txp" this gives a name like "d/.loop.txp.123456789.tmp". Staying
// in the target's folder lets rename replace the target in one step. Callers retry on collisions.
std::string HiddenName(const std::string& folder, const std::string& name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return (fs::path(folder) / ("." + name + "." + std::to_string(random() % 1000000000) + ".tmp")).string();
}

constexpr int64_t kWritebackBytes = int64_t{8} << 20;

// Errors meaning the kernel or file system does not support O_TMPFILE, so a named temporary is
// used instead.
bool NoUnnamedTemporaries(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

// Only reads atomic flags and unlinks fixed buffers, so it allocates and locks nothing.
void TAtomicFile::RemoveTemporariesNow() {
  for (int i = 0; i < kTemporarySlots; ++i)
    if (gTemporaryLive[i].load(std::memory_order_acquire)) ::unlink(gTemporaryPaths[i]);
}

// Compares device and inode, so hard links and different spellings of one path are equal; false if
// either cannot be stat'ed.
bool TAtomicFile::SameFile(const std::string& path, const std::string& other) {
  struct stat a {}, b {};
  return ::stat(path.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

TAtomicFile::~TAtomicFile() { Abandon(); }

bool TAtomicFile::Fail(int code) { return Fail(std::system_category().message(code)); }

// Only the first reason is kept, so the cause survives the failures that follow it.
bool TAtomicFile::Fail(const std::string& reason) {
  if (error_.empty()) error_ = reason;
  return false;
}

// A symlink is resolved so that the rename replaces the file it points to rather than the link; if
// resolving fails, the link itself is the target.
bool TAtomicFile::Open(const std::string& path, bool patchesBack) {
  if (path == "-") {
    target_ = path;
    streamFd_ = STDOUT_FILENO;
    return OpenStream(path, patchesBack);
  }
  fs::path target(path);
  std::error_code error;
  if (fs::is_symlink(target, error)) {
    const fs::path resolved = fs::canonical(target, error);
    if (!error) target = resolved;
  }
  // A path ending in a separator, such as "dir/", has no file name.
  if (target.filename().empty()) return Fail(EISDIR);
  target_ = target.string();
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return Fail(EISDIR);
    // A device or FIFO cannot be replaced by a rename, so it is written in place as a stream.
    if (S_ISCHR(old.st_mode) || S_ISFIFO(old.st_mode)) {
      streamFd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (streamFd_ < 0) return Fail(errno);
      closeStream_ = true;
      return OpenStream(target_, patchesBack);
    }
    if (!S_ISREG(old.st_mode)) return Fail("not a regular file, character device or FIFO");
    // The new file takes the old one's place, so the old one's write permission decides.
    // Root may write anything; a file without any write bit is still read-only to it.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);
    if ((old.st_mode & 0222) == 0) return Fail(EACCES);
    // Remembered so that Commit can give the new file the old one's mode, owner and group.
    replacing_ = true;
    oldMode_ = old.st_mode & 07777;
    oldOwner_ = old.st_uid;
    oldGroup_ = old.st_gid;
  } else if (errno != ENOENT) {
    return Fail(errno);
  }
  // A bare name is written in the current folder.
  folder_ = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  return OpenTemporary(folder_, target.filename().string());
}

// Without patching, stream bytes go straight to the descriptor. With it, they go to a spool that
// Commit copies out.
bool TAtomicFile::OpenStream(const std::string&, bool patchesBack) {
  if (!patchesBack) return true;
  // What will be patched is gathered in a spool that no one else can see.
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp && *tmp ? tmp : "/tmp";
  fd_ = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  // The fallback spool is unlinked as soon as it exists, so it also has no name.
  if (fd_ < 0 && NoUnnamedTemporaries(errno)) {
    std::string name = folder + "/.tamborix-spool.XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  if (fd_ < 0) return Fail(errno);
  spooled_ = true;
  return true;
}

bool TAtomicFile::OpenTemporary(const std::string& folder, const std::string& name) {
  fd_ = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    unnamed_ = true;
    return true;
  }
  if (!NoUnnamedTemporaries(errno)) return Fail(errno);
  // Up to 100 names are tried; only EEXIST leads to another try.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = HiddenName(folder, name);
    registered_ = RegisterTemporary(temporary_);
    fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      const int reason = errno;
      ForgetTemporary();
      if (reason != EEXIST) return Fail(reason);
    }
  }
  return fd_ >= 0 || Fail(EEXIST);
}

void TAtomicFile::ForgetTemporary() {
  UnregisterTemporary(registered_);
  registered_ = -1;
  temporary_.clear();
}

bool TAtomicFile::WriteOut(const uint8_t* p, size_t size, int64_t offset) {
  // A direct stream cannot seek, so its writes must start at bufferStart_; files and spools use
  // pwrite at the offset. EINTR and short writes are retried, and a write of zero bytes counts as
  // EIO.
  const bool direct = streamFd_ >= 0 && !spooled_;
  if (direct && fd_ < 0 && offset != bufferStart_) return Fail(ESPIPE);
  while (size > 0) {
    const ssize_t n = direct ? ::write(streamFd_, p, size) : ::pwrite(fd_, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    p += n;
    offset += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool TAtomicFile::FlushPieces(bool all) {
  // Writes whole pieces from the front of the buffer and moves the rest down; bufferStart_ stays
  // the file offset of buffer_[0]. With all set, the partial tail is written too.
  while (used_ >= kPieceBytes) {
    if (!WriteOut(buffer_.data(), kPieceBytes, bufferStart_)) return false;
    // Start the disk on what is written now rather than all at once in the final sync.
    const int64_t written = bufferStart_ + static_cast<int64_t>(kPieceBytes);
    // Only for files, not streams: when written reaches 16 MiB, the range from 8 to 16 MiB is
    // started toward the disk.
    if (streamFd_ < 0 && written % kWritebackBytes == 0)
      (void)::sync_file_range(fd_, written - kWritebackBytes, kWritebackBytes, SYNC_FILE_RANGE_WRITE);
    std::memmove(buffer_.data(), buffer_.data() + kPieceBytes, used_ - kPieceBytes);
    used_ -= kPieceBytes;
    bufferStart_ += static_cast<int64_t>(kPieceBytes);
  }
  if (all && used_ > 0) {
    if (!WriteOut(buffer_.data(), used_, bufferStart_)) return false;
    bufferStart_ += static_cast<int64_t>(used_);
    used_ = 0;
  }
  return true;
}

// Gives room for size bytes at the buffer's end, which the caller fills and then passes to
// Advance. Whole pieces are flushed first. The buffer grows only if still too small: to the needed
// size, or to double its size capped at two pieces if that is larger. Null when nothing is open or
// after an error.
uint8_t* TAtomicFile::Reserve(size_t size) {
  if (fd_ < 0 && streamFd_ < 0) return nullptr;
  if (!error_.empty()) return nullptr;
  if (used_ + size > buffer_.size()) {
    if (!FlushPieces(false)) return nullptr;
    if (used_ + size > buffer_.size()) buffer_.resize(std::max(used_ + size, std::min(2 * kPieceBytes, 2 * buffer_.size())));
  }
  return buffer_.data() + used_;
}

bool TAtomicFile::Write(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // At most one piece is reserved at a time, which keeps the buffer's growth bounded.
    const size_t n = std::min(size, kPieceBytes);
    uint8_t* room = Reserve(n);
    if (!room) return false;
    std::memcpy(room, p, n);
    Advance(n);
    p += n;
    size -= n;
  }
  return error_.empty() && (fd_ >= 0 || streamFd_ >= 0);
}

bool TAtomicFile::WriteAt(int64_t offset, const void* data, size_t size) {
  if (fd_ < 0 && streamFd_ < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  if (offset > Position()) {  // a gap reads as zeros
    const std::vector<uint8_t> zeros(static_cast<size_t>(offset - Position()), 0);
    if (!Write(zeros.data(), zeros.size())) return false;
  }
  // Bytes before bufferStart_ are already in the file and are rewritten there. With bufferStart_
  // 100, Position 150 and 20 bytes at 90, 10 bytes go to the file at 90 and 10 into buffer_[0..9].
  // A direct stream cannot go back, hence ESPIPE.
  if (offset < bufferStart_ && size > 0) {  // already handed to the file
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), bufferStart_ - offset));
    if (streamFd_ >= 0 && !spooled_) return Fail(ESPIPE);
    if (!WriteOut(p, n, offset)) return false;
    p += n;
    offset += static_cast<int64_t>(n);
    size -= n;
  }
  if (size > 0 && offset < Position()) {  // still in the buffer
    const auto at = static_cast<size_t>(offset - bufferStart_);
    const size_t n = std::min(size, used_ - at);
    std::memcpy(buffer_.data() + at, p, n);
    p += n;
    size -= n;
  }
  // Whatever lies past the current end is appended.
  return size == 0 || Write(p, size);
}

// Gives the unnamed file a hidden name in the target's folder so that rename can move it over the
// target. The link goes through /proc/self/fd, with AT_EMPTY_PATH when /proc is absent.
bool TAtomicFile::NameTemporary() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const std::string name = fs::path(target_).filename().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = HiddenName(folder_, name);
    registered_ = RegisterTemporary(temporary_);
    int result = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW);
    if (result != 0 && errno == ENOENT)  // no /proc
      result = ::linkat(fd_, "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH);
    if (result == 0) return true;
    const int reason = errno;
    ForgetTemporary();
    if (reason != EEXIST) return Fail(reason);
  }
  return Fail(EEXIST);
}

// After FlushPieces(true), bufferStart_ is the spool's full size; that many bytes are copied in
// pieces through the reused buffer.
bool TAtomicFile::CopySpoolToStream() {
  const int64_t size = bufferStart_;
  buffer_.resize(kPieceBytes);
  for (int64_t at = 0; at < size;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kPieceBytes), size - at));
    const ssize_t n = ::pread(fd_, buffer_.data(), want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? errno : EIO);
    const uint8_t* p = buffer_.data();
    for (size_t left = static_cast<size_t>(n); left > 0;) {
      const ssize_t w = ::write(streamFd_, p, left);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return Fail(w < 0 ? errno : EIO);
      p += w;
      left -= static_cast<size_t>(w);
    }
    at += n;
  }
  return true;
}

bool TAtomicFile::Commit() {
  if (fd_ < 0 && streamFd_ < 0) return false;
  if (!error_.empty() || !FlushPieces(true)) {
    Abandon();
    return false;
  }
  if (streamFd_ >= 0) {
    const bool ok = !spooled_ || CopySpoolToStream();
    if (closeStream_ && ::close(streamFd_) != 0 && ok) Fail(errno);
    streamFd_ = -1;
    closeStream_ = false;
    Abandon();
    return error_.empty();
  }
  // The data is synced before the rename, so the target's name never points at incomplete
  // contents.
  if (::fsync(fd_) != 0) Fail(errno);
  if (replacing_) {  // best effort: the file stays its owner's, with its permissions
    struct stat now {};
    // If the owner and group cannot both be restored, the group alone is tried.
    if (::fstat(fd_, &now) == 0 && (now.st_uid != oldOwner_ || now.st_gid != oldGroup_) &&
        ::fchown(fd_, oldOwner_, oldGroup_) != 0)
      (void)::fchown(fd_, static_cast<uid_t>(-1), oldGroup_);
    (void)::fchmod(fd_, oldMode_);
  }
  // After an error, naming is skipped and so is the rename, and Abandon removes the temporary.
  if (error_.empty() && unnamed_) NameTemporary();
  if (::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (error_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  if (!error_.empty()) {
    Abandon();
    return false;
  }
  // After the rename the hidden name no longer exists, so it is only unregistered, not unlinked.
  ForgetTemporary();
  // Make the rename itself durable; a folder that cannot be synced is no failure of the save.
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

// Closes the descriptor, unlinks any named temporary, closes a stream only if it was opened here
// (standard output never is) and frees the buffer. The kept error stays, and calling this again
// changes nothing.
void TAtomicFile::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  ForgetTemporary();
  if (closeStream_ && streamFd_ >= 0) ::close(streamFd_);
  streamFd_ = -1;
  closeStream_ = false;
  spooled_ = unnamed_ = false;
  buffer_.clear();
  buffer_.shrink_to_fit();
  used_ = 0;
}
