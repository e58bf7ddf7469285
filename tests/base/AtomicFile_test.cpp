// Safe replacement of files, written in large pieces, and the targets that are not files.
#include "base/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "support/LoopBytes.h"

namespace {

namespace fs = std::filesystem;

// Returns the names in a folder, sorted so the comparison does not depend on directory order. It
// shows whether any temporary file is left beside the target.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes 3.3 MiB the way the renderer does (odd pieces converted in place), then patches
// bytes already on the disk, bytes across the edge of the buffer and beyond the end.
std::vector<uint8_t> WriteWithPatches(TAtomicFile& file) {
  std::vector<uint8_t> expected;
  // total is 33/10 of a piece, so the data spans three full pieces and part of a fourth.
  const size_t total = TAtomicFile::kPieceBytes * 33 / 10;
  uint8_t value = 0;
  while (expected.size() < total) {
    // Pieces are 16128 bytes, with the last one shorter, so piece boundaries fall inside calls.
    const size_t n = std::min<size_t>(16128, total - expected.size());
    // Reserve hands out room for n bytes that the caller fills in place, and Advance then counts
    // them as written.
    uint8_t* room = file.Reserve(n);
    EXPECT_NE(room, nullptr);
    if (!room) return {};
    // value wraps every 256 bytes, so a piece landing at the wrong offset shows as wrong bytes.
    for (size_t i = 0; i < n; ++i) expected.push_back(room[i] = value++);
    file.Advance(n);
  }
  const uint8_t patch[4] = {0xA1, 0xA2, 0xA3, 0xA4};
  // Patch offsets: 4 lies in data written long before. (3 << 20) - 2 puts two bytes on each side
  // of the 3 MiB mark. total - 1 covers the last byte and runs three past the end. total + 10
  // leaves a gap after the end.
  for (const int64_t at : {int64_t{4}, int64_t{3 << 20} - 2, static_cast<int64_t>(total) - 1, static_cast<int64_t>(total) + 10}) {
    EXPECT_TRUE(file.WriteAt(at, patch, 4)) << at;
    // The gap left by a patch past the end must read as zeros, which makes the file total + 14
    // bytes long.
    if (expected.size() < static_cast<size_t>(at) + 4) expected.resize(static_cast<size_t>(at) + 4, 0);
    std::copy(patch, patch + 4, expected.begin() + at);
  }
  return expected;
}

TEST(AtomicFile, PiecesAndPatchesLandWhereTheyBelong) {
  TTempDir dir;
  const std::string target = dir / "out.bin";
  WriteBytes(target, {'o', 'l', 'd'});
  ::chmod(target.c_str(), 0640);
  TAtomicFile file;
  ASSERT_TRUE(file.Open(target));
  const std::vector<uint8_t> expected = WriteWithPatches(file);
  // Before Commit the target keeps its old content, and the folder lists no temporary file.
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'})) << "untouched until committed";
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"out.bin"}) << "the temporary has no name yet";
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadBytes(target), expected);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // Commit keeps the 0640 mode of the file it replaces.
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file's permissions";
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, AnAbandonedOrRefusedWriteLeavesEverythingAsItWas) {
  TTempDir dir;
  WriteBytes(dir / "old.bin", {'o', 'l', 'd'});
  {
    TAtomicFile file;
    ASSERT_TRUE(file.Open(dir / "old.bin"));
    WriteWithPatches(file);
  }  // never committed
  // Destroying the object without Commit throws the written data away.
  EXPECT_EQ(ReadBytes(dir / "old.bin"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"old.bin"});

  ::chmod((dir / "old.bin").c_str(), 0444);  // read-only, for root as for anyone
  TAtomicFile readOnly;
  EXPECT_FALSE(readOnly.Open(dir / "old.bin"));
  // Error() gives the system's error text.
  EXPECT_EQ(readOnly.Error(), "Permission denied");
  fs::create_directory(dir.path / "folder");
  TAtomicFile folder;
  EXPECT_FALSE(folder.Open(dir / "folder"));
  EXPECT_EQ(folder.Error(), "Is a directory");
  EXPECT_EQ(ReadBytes(dir / "old.bin"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(AtomicFile, AFifoGetsTheBytesStraightOrSpooledWhenPatched) {
  TTempDir dir;
  const std::string fifo = dir / "fifo";
  // Each round makes a fresh FIFO. Opening one blocks until both ends are open, so the reader runs
  // in its own thread.
  for (const bool patches : {false, true}) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<uint8_t> received;
    std::thread reader([&] { received = ReadBytes(fifo); });
    TAtomicFile file;
    ASSERT_TRUE(file.Open(fifo, patches));
    EXPECT_TRUE(file.IsStream());
    std::vector<uint8_t> expected;
    if (patches) {
      expected = WriteWithPatches(file);
    } else {
      expected.assign(TAtomicFile::kPieceBytes * 2 + 5, 7);
      EXPECT_TRUE(file.Write(expected.data(), expected.size()));
      const uint8_t late = 1;
      EXPECT_TRUE(file.WriteAt(static_cast<int64_t>(expected.size()) - 1, &late, 1)) << "still in the buffer";
      expected.back() = late;
      EXPECT_FALSE(file.WriteAt(0, &late, 1)) << "a FIFO cannot go back";
      EXPECT_EQ(file.Error(), "Illegal seek");
    }
    // Commit comes before join, because the reader stops only at end of file, which it sees once
    // the writing end is closed.
    const bool committed = file.Commit();
    reader.join();
    if (patches) {
      EXPECT_TRUE(committed);
      EXPECT_EQ(received, expected);
    } else {
      EXPECT_FALSE(committed) << "a failed write is reported";
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    // lstat shows the FIFO is still there and still a FIFO, not replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs::remove(fifo);
  }
}

}  // namespace
