/*
 * Writes a file through a hidden temporary file beside the target. Open creates it with mkstemp,
 * Write appends and WriteAt patches bytes already written, Commit flushes, syncs, sets permissions
 * and renames it over the target, and Abandon closes and deletes it. Calls go Open, then writes,
 * then Commit or Abandon; the destructor abandons whatever was not committed. error_ holds the
 * first failure's text, so one failed write makes the later Commit refuse to rename.
 */
#include "io/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

TAtomicFile::~TAtomicFile() { Abandon(); }

bool TAtomicFile::Fail() {
  // Only the first reason is kept; later steps such as closing would otherwise replace it with
  // their own errno.
  if (error_.empty()) error_ = std::strerror(errno);
  return false;
}

bool TAtomicFile::Open(const std::string& target) {
  target_ = target;
  const std::filesystem::path path(target);
  // For "songs/a.tx" the pattern is "songs/.a.tx.XXXXXX", and mkstemp replaces the six X's with a
  // unique name.
  std::string pattern = (path.has_parent_path() ? path.parent_path().string() + "/" : std::string()) + "." +
                        path.filename().string() + ".XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return Fail();
  temporary_ = pattern;
  file_ = fdopen(descriptor, "w+b");
  if (!file_) {
    close(descriptor);
    return Fail();
  }
  return true;
}

bool TAtomicFile::Write(const void* data, size_t size) {
  if (!file_) return false;
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) return Fail();
  return true;
}

bool TAtomicFile::WriteAt(int64_t offset, const void* data, size_t size) {
  if (!file_) return false;
  // Seeking back to the end afterwards makes the next Write append again.
  if (std::fseek(file_, offset, SEEK_SET) != 0 || !Write(data, size) || std::fseek(file_, 0, SEEK_END) != 0)
    return Fail();
  return true;
}

int64_t TAtomicFile::Position() const { return file_ ? std::ftell(file_) : -1; }

bool TAtomicFile::Commit() {
  if (!file_) return false;
  const bool flushed = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  if (!flushed) Fail();
  // New files get the usual permissions, as if created directly.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fileno(file_), 0666 & ~mask);
  if (std::fclose(file_) != 0 && flushed) Fail();
  file_ = nullptr;
  // An error from any earlier Write, WriteAt or flush is still recorded here, so the target stays
  // untouched and the temporary is removed.
  if (!error_.empty()) {
    Abandon();
    return false;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail();
    Abandon();
    return false;
  }
  // Cleared so that the destructor's Abandon does not try to remove the renamed path.
  temporary_.clear();
  return true;
}

void TAtomicFile::Abandon() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}
