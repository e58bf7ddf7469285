#pragma once
// What the sample readers share: random access to a file's bytes that never reads past
// what is there, libsndfile reading from such a source, and the decoding of an opened
// sound file to the mixer's format (44100 Hz, 16-bit stereo) through the resampler.

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/SampleData.h"

constexpr int32_t kOutputRate = 44100;
constexpr int32_t kMinSourceRate = 4000;
constexpr int32_t kMaxSourceRate = 192000;
// Ten minutes of sound: a drum machine's longest sample is a backing loop of a few
// minutes, and every channel that plays a sample holds its own processed copy (106 MB
// at this length).
constexpr int32_t kMaxSampleSeconds = 600;
constexpr int64_t kMaxSampleFrames = int64_t{kOutputRate} * kMaxSampleSeconds;

// Bytes of a file or of an image in memory. ReadAt gives fewer bytes than asked only at
// the end: of the image, or of a file that shrank after it was opened.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual uint64_t Size() const = 0;
  virtual size_t ReadAt(uint64_t offset, void* out, size_t count) const = 0;
};

class TMemorySource : public TByteSource {
 public:
  TMemorySource(const uint8_t* bytes, uint64_t size) : bytes_(bytes), size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* out, size_t count) const override;

 private:
  const uint8_t* bytes_;
  uint64_t size_;
};

// A regular file read with pread: a file that shrinks while it is read only ends sooner
// (a mapping would kill the program with SIGBUS).
class TFileSource : public TByteSource {
 public:
  explicit TFileSource(const std::string& path);
  ~TFileSource() override;
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;
  bool IsOpen() const { return fd_ >= 0; }
  int Error() const { return error_; }  // errno of a failed open
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* out, size_t count) const override;

 private:
  int fd_ = -1;
  int error_ = 0;
  uint64_t size_ = 0;
};

// A sound file image for libsndfile: an optional header made in memory, followed by a
// range of a byte source (a WAV's data chunk behind a fresh header, or a whole file).
struct TSoundImage {
  std::vector<uint8_t> header;
  const TByteSource* source = nullptr;
  uint64_t offset = 0;
  int64_t length = 0;
  int64_t position = 0;
};

struct TSndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using TSndFilePtr = std::unique_ptr<SNDFILE, TSndFileCloser>;

// Opens the image for reading; the image must outlive the result.
TSndFilePtr OpenSoundImage(TSoundImage& image, SF_INFO& info);

enum class TDecodeResult { Ok, TooLong, NoMemory, Failed };

// Decodes up to frames frames (-1: until the end) of an opened file into target: mono is
// copied to both sides, of more channels the first two are taken, other rates are
// converted by a very high quality resampler without dither. A file longer than the
// sample limit is refused before anything is decoded when its header tells its length.
TDecodeResult DecodeToOutputFormat(SNDFILE* file, const SF_INFO& info, int64_t frames, TSampleData& target);
