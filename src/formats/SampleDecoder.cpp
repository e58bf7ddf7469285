/*
 * Supplies byte sources over memory or a file, exposes a TSoundImage (a header held in memory
 * followed by a range of a source) to libsndfile through virtual I/O callbacks, and decodes the
 * opened sound into interleaved 16-bit stereo at kOutputRate. OpenSoundImage comes first; its
 * SNDFILE and SF_INFO then feed DecodeToOutputFormat. Decode reads float blocks, keeps the first
 * two channels, resamples with soxr when the rate differs, and appends through TStereoOutput,
 * which enforces the length limit. The image's position field is the read cursor shared by the
 * seek, read and tell callbacks.
 */
#include "formats/SampleDecoder.h"

#include <fcntl.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "base/SafeFile.h"

// ---------------------------------------------------------------- byte sources

size_t TMemorySource::ReadAt(uint64_t offset, void* out, size_t count) const {
  if (offset >= size_) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
  if (n > 0) std::memcpy(out, bytes_ + offset, n);  // an empty read may come with no buffer
  return n;
}

// On any failure fd_ stays negative, so later reads return 0 bytes.
TFileSource::TFileSource(const std::string& path) {
  fd_ = OpenRegularFile(path, error_);
  if (fd_ < 0) return;
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    error_ = errno;
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // The size is taken once here; if the file later shrinks, pread returns 0 and reads end early.
  size_ = static_cast<uint64_t>(status.st_size);
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TFileSource::~TFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileSource::ReadAt(uint64_t offset, void* out, size_t count) const {
  if (fd_ < 0 || offset >= size_) return 0;
  count = static_cast<size_t>(std::min<uint64_t>(count, size_ - offset));
  size_t done = 0;
  while (done < count) {
    // pread leaves no shared file offset, so reads at different offsets do not disturb one
    // another.
    const ssize_t n = ::pread(fd_, static_cast<uint8_t*>(out) + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank, or a read error: the data ends here
    done += static_cast<size_t>(n);
  }
  return done;
}

// ---------------------------------------------------------------- libsndfile over an image

namespace {

sf_count_t ImageLength(void* user) {
  const auto* image = static_cast<TSoundImage*>(user);
  // The image is the in-memory header followed by length bytes of the source.
  return static_cast<sf_count_t>(image->header.size()) + image->length;
}

sf_count_t ImageSeek(sf_count_t offset, int whence, void* user) {
  auto* image = static_cast<TSoundImage*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = image->position;
  else if (whence == SEEK_END) base = ImageLength(user);
  else if (whence != SEEK_SET) return -1;
  // Positions past the end are allowed; a read there returns 0 bytes.
  const sf_count_t target = base + offset;
  if (target < 0) return -1;
  image->position = target;
  return target;
}

sf_count_t ImageRead(void* buffer, sf_count_t count, void* user) {
  auto* image = static_cast<TSoundImage*>(user);
  auto* out = static_cast<uint8_t*>(buffer);
  const auto headerBytes = static_cast<sf_count_t>(image->header.size());
  const sf_count_t length = ImageLength(user);
  sf_count_t done = 0;
  while (done < count && image->position < length) {
    const sf_count_t at = image->position;
    sf_count_t n;
    // Bytes before headerBytes come from memory, later ones from the source at offset plus the
    // distance into the data part; a read may span both.
    if (at < headerBytes) {
      n = std::min(count - done, headerBytes - at);
      std::memcpy(out + done, image->header.data() + at, static_cast<size_t>(n));
    } else {
      const sf_count_t want = std::min(count - done, length - at);
      n = static_cast<sf_count_t>(image->source->ReadAt(image->offset + static_cast<uint64_t>(at - headerBytes),
                                                         out + done, static_cast<size_t>(want)));
      // A short source read ends the read early with a smaller count.
      if (n <= 0) break;
    }
    done += n;
    image->position += n;
  }
  return done;
}

// The image is opened read-only, so no write is expected.
sf_count_t ImageWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t ImageTell(void* user) { return static_cast<TSoundImage*>(user)->position; }

struct TResamplerDeleter {
  void operator()(soxr_t resampler) const { soxr_delete(resampler); }
};
using TResamplerPtr = std::unique_ptr<std::remove_pointer_t<soxr_t>, TResamplerDeleter>;

inline int16_t ToInt16(float value) {
  // Example: 1.0 scales to 32768 and clamps to 32767, -1.0 gives -32768, 0.5 gives 16384.
  const float scaled = value * 32768.0f;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  // NaN fails both clamp comparisons and is only caught here.
  if (!(scaled == scaled)) return 0;  // NaN in a float file
  return static_cast<int16_t>(std::lrintf(scaled));
}

// The resampler may round a sample of exactly the longest length up by a frame or two.
constexpr int64_t kMaxOutputFrames = kMaxSampleFrames + 64;

// Collects output frames, one or two channels, as interleaved stereo; refuses to grow
// past the sample limit.
class TStereoOutput {
 public:
  TStereoOutput(TSampleData& target, int channels) : target_(target), channels_(channels) {}

  bool AddFloat(const float* in, int64_t frames) {
    if (!Grow(frames)) return false;
    int16_t* dst = target_.data.data() + 2 * frames_;
    if (channels_ == 1) {
      // A mono frame is written to both channels.
      for (int64_t i = 0; i < frames; ++i) dst[2 * i] = dst[2 * i + 1] = ToInt16(in[i]);
    } else {
      for (int64_t i = 0; i < 2 * frames; ++i) dst[i] = ToInt16(in[i]);
    }
    frames_ += frames;
    return true;
  }
  bool AddInt16(const int16_t* in, int64_t frames) {
    if (!Grow(frames)) return false;
    int16_t* dst = target_.data.data() + 2 * frames_;
    if (channels_ == 1) {
      for (int64_t i = 0; i < frames; ++i) dst[2 * i] = dst[2 * i + 1] = in[i];
    } else {
      std::memcpy(dst, in, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
    }
    frames_ += frames;
    return true;
  }
  int64_t Frames() const { return frames_; }
  bool TooLong() const { return tooLong_; }

 private:
  bool Grow(int64_t frames) {
    const int64_t needed = frames_ + frames;
    // Once the limit would be passed, tooLong_ stays set and nothing more is stored.
    if (needed > kMaxOutputFrames) {
      tooLong_ = true;
      return false;
    }
    const auto values = static_cast<size_t>(needed) * 2;
    std::vector<int16_t>& data = target_.data;
    if (values <= data.size()) return true;
    // The vector's size grows ahead of the frames stored, first to any reserved capacity, else to
    // double capacity capped at the limit but never below what is needed; frames_ counts the real
    // frames, and Decode trims the rest.
    if (values <= data.capacity())
      data.resize(data.capacity());
    else
      data.resize(std::max(values, std::min(data.capacity() * 2, static_cast<size_t>(kMaxOutputFrames) * 2)));
    return true;
  }

  TSampleData& target_;
  int channels_;
  int64_t frames_ = 0;
  bool tooLong_ = false;
};

TDecodeResult Decode(SNDFILE* file, const SF_INFO& info, int64_t frames, TSampleData& target) {
  const int channels = info.channels;
  const int64_t rate = info.samplerate;
  // Rates outside the supported range and channel-less files fail before any allocation.
  if (channels < 1 || rate < kMinSourceRate || rate > kMaxSourceRate) return TDecodeResult::Failed;
  const bool known = frames >= 0;
  // The length the header tells decides before a single frame is decoded.
  if (known && frames > int64_t{kMaxSampleSeconds} * rate) return TDecodeResult::TooLong;
  const int outChannels = channels == 1 ? 1 : 2;
  const bool resample = rate != kOutputRate;

  // Blocks hold about 65536 samples: 32768 frames for stereo, 10922 for six channels, never fewer
  // than 64.
  const int64_t blockFrames = std::max<int64_t>(64, 65536 / channels);
  const double ratio = static_cast<double>(kOutputRate) / static_cast<double>(rate);
  // The output block is the input block scaled by the rate ratio plus a 256-frame margin.
  const auto outBlock = static_cast<size_t>(static_cast<double>(blockFrames) * ratio) + 256;
  std::vector<float> decoded, picked;
  std::vector<int16_t> converted;
  TStereoOutput out(target, outChannels);
  TResamplerPtr resampler;
  try {
    // With a known length the output is reserved once, capped at the limit, so growing rarely
    // reallocates.
    if (known) target.data.reserve(static_cast<size_t>(std::min(kMaxOutputFrames, frames * kOutputRate / rate + 16)) * 2);
    decoded.resize(static_cast<size_t>(blockFrames * channels));
    if (channels > 2) picked.resize(static_cast<size_t>(blockFrames * 2));
    if (resample) converted.resize(outBlock * static_cast<size_t>(outChannels));
  } catch (const std::bad_alloc&) {
    return TDecodeResult::NoMemory;
  }
  if (resample) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    resampler.reset(soxr_create(static_cast<double>(rate), kOutputRate, static_cast<unsigned>(outChannels), &error, &io,
                                &quality, &runtime));
    if (!resampler || error) return TDecodeResult::Failed;
  }

  // Feeds the resampler; in == nullptr drains what it still holds at the end.
  const auto resampleBlock = [&](const float* in, size_t count) {
    size_t offered = count;
    for (;;) {
      size_t used = 0, produced = 0;
      if (soxr_process(resampler.get(), in, offered, &used, converted.data(), outBlock, &produced) != nullptr)
        return false;
      if (!out.AddInt16(converted.data(), static_cast<int64_t>(produced))) return false;
      if (in) {
        in += used * static_cast<size_t>(outChannels);
        offered -= used;
        // All input taken and a block not filled means soxr holds nothing more to hand out for
        // now.
        if (offered == 0 && produced < outBlock) return true;
      } else if (produced == 0) {
        return true;
      }
    }
  };

  int64_t read = 0;
  for (;;) {
    // With a known length reading stops at it even if the file holds more; with an unknown length
    // it runs until a read returns nothing.
    const sf_count_t want = static_cast<sf_count_t>(known ? std::min(blockFrames, frames - read) : blockFrames);
    const sf_count_t got = want > 0 ? sf_readf_float(file, decoded.data(), want) : 0;
    if (got <= 0 || got > want) break;
    read += got;
    const float* block = decoded.data();
    if (channels > 2) {
      for (sf_count_t i = 0; i < got; ++i) {
        picked[static_cast<size_t>(2 * i)] = decoded[static_cast<size_t>(i * channels)];
        picked[static_cast<size_t>(2 * i + 1)] = decoded[static_cast<size_t>(i * channels + 1)];
      }
      block = picked.data();
    }
    const bool stored = resample ? resampleBlock(block, static_cast<size_t>(got)) : out.AddFloat(block, got);
    if (!stored) break;
  }
  // Drains what soxr still holds after the input ends, unless the limit was already hit.
  if (resample && !out.TooLong()) resampleBlock(nullptr, 0);

  if (out.TooLong()) {
    target.FreeData();
    return TDecodeResult::TooLong;
  }
  // A file that yields no frames fails rather than producing an empty sample.
  if (read == 0 || out.Frames() == 0) {
    target.FreeData();
    return TDecodeResult::Failed;
  }
  // Trims the over-allocation left by Grow to exactly two values per frame.
  target.data.resize(static_cast<size_t>(out.Frames()) * 2);
  target.data.shrink_to_fit();
  target.frames = out.Frames();
  target.playLength = out.Frames();
  return TDecodeResult::Ok;
}

}  // namespace

TSndFilePtr OpenSoundImage(TSoundImage& image, SF_INFO& info) {
  SF_VIRTUAL_IO io{ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
  // SF_INFO is zeroed because libsndfile expects a zero format field when opening for reading; the
  // position is reset so opening starts at the header.
  info = SF_INFO{};
  image.position = 0;
  return TSndFilePtr(sf_open_virtual(&io, SFM_READ, &info, &image));
}

TDecodeResult DecodeToOutputFormat(SNDFILE* file, const SF_INFO& info, int64_t frames, TSampleData& target) {
  // Freeing first leaves the target empty on every failure path, including a bad_alloc thrown
  // while Decode grows its vectors.
  target.FreeData();
  try {
    return Decode(file, info, frames, target);
  } catch (const std::bad_alloc&) {
    target.FreeData();
    return TDecodeResult::NoMemory;
  }
}
