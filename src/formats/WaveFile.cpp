#include "formats/WaveFile.h"

#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void PutLe32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Format tags of the fmt chunk that need more than its first 16 bytes.
constexpr uint16_t kTagMsAdpcm = 0x0002;
constexpr uint16_t kTagImaAdpcm = 0x0011;
constexpr uint16_t kTagGsm610 = 0x0031;
constexpr uint16_t kTagExtensible = 0xFFFE;

constexpr int kMaxSourceChannels = 1024;  // as many as libsndfile takes

bool IsBlockCoded(uint16_t tag) { return tag == kTagMsAdpcm || tag == kTagImaAdpcm || tag == kTagGsm610; }

// The least fmt chunk a format can be described by; 0 = the format is refused outright.
uint32_t FormatBytesNeeded(const uint8_t* format, uint32_t formatBytes) {
  const uint16_t tag = Le16(format);
  switch (tag) {
    case kTagExtensible: return 40;
    case kTagImaAdpcm:
    case kTagGsm610: return 20;
    case kTagMsAdpcm: {
      if (formatBytes < 22) return 22;
      const uint32_t coefficients = Le16(format + 20);
      return coefficients == 0 ? 0 : 22 + 4 * coefficients;
    }
    default: return 16;
  }
}

// libsndfile reads a RIFF image made of a fresh header and the data chunk as it lies in
// the caller's buffer, so the data is never copied and never read past its end.
struct TChunkImage {
  std::vector<uint8_t> header;
  const uint8_t* data = nullptr;
  sf_count_t dataBytes = 0;
  sf_count_t position = 0;

  sf_count_t Length() const { return static_cast<sf_count_t>(header.size()) + dataBytes; }
};

sf_count_t ImageLength(void* user) { return static_cast<TChunkImage*>(user)->Length(); }

sf_count_t ImageSeek(sf_count_t offset, int whence, void* user) {
  auto* image = static_cast<TChunkImage*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = image->position;
  else if (whence == SEEK_END) base = image->Length();
  else if (whence != SEEK_SET) return -1;
  const sf_count_t target = base + offset;
  if (target < 0) return -1;
  image->position = target;
  return target;
}

sf_count_t ImageRead(void* buffer, sf_count_t count, void* user) {
  auto* image = static_cast<TChunkImage*>(user);
  auto* out = static_cast<uint8_t*>(buffer);
  sf_count_t done = 0;
  const auto headerBytes = static_cast<sf_count_t>(image->header.size());
  while (done < count && image->position < image->Length()) {
    const sf_count_t at = image->position;
    sf_count_t n;
    if (at < headerBytes) {
      n = std::min(count - done, headerBytes - at);
      std::memcpy(out + done, image->header.data() + at, static_cast<size_t>(n));
    } else {
      n = std::min(count - done, image->Length() - at);
      std::memcpy(out + done, image->data + (at - headerBytes), static_cast<size_t>(n));
    }
    done += n;
    image->position += n;
  }
  return done;
}

sf_count_t ImageWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t ImageTell(void* user) { return static_cast<TChunkImage*>(user)->position; }

struct TSndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
struct TResamplerDeleter {
  void operator()(SRC_STATE* state) const { src_delete(state); }
};

inline int16_t ToInt16(float value) {
  const float scaled = value * 32768.0f;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  if (!(scaled == scaled)) return 0;  // NaN in a float file
  return static_cast<int16_t>(std::lrintf(scaled));
}

// Appends frames of one or two channels to the interleaved stereo output, stopping at its end.
int64_t StoreFrames(const float* in, int64_t frames, int channels, std::vector<int16_t>& out, int64_t at) {
  const int64_t room = static_cast<int64_t>(out.size() / 2) - at;
  frames = std::min(frames, room);
  int16_t* dst = out.data() + 2 * at;
  if (channels == 1) {
    for (int64_t i = 0; i < frames; ++i) dst[2 * i] = dst[2 * i + 1] = ToInt16(in[i]);
  } else {
    for (int64_t i = 0; i < 2 * frames; ++i) dst[i] = ToInt16(in[i]);
  }
  return frames;
}

}  // namespace

int32_t ConvertToOutputFormat(const uint8_t* data, uint64_t byteCount, TSampleData& target, const uint8_t* format,
                              uint32_t formatBytes, int64_t factFrames) {
  target.FreeData();
  if (format == nullptr || formatBytes < 16) return ConvertBadFormat;
  const uint32_t needed = FormatBytesNeeded(format, formatBytes);
  if (needed == 0 || formatBytes < needed) return ConvertBadFormat;
  const uint16_t tag = Le16(format);
  const int channels = Le16(format + 2);
  const int64_t rate = Le32(format + 4);
  const uint32_t blockAlign = Le16(format + 12);
  if (channels < 1 || channels > kMaxSourceChannels || rate < kMinSourceRate || rate > kMaxSourceRate ||
      blockAlign == 0)
    return ConvertBadFormat;

  // Only whole blocks (whole frames for PCM) are decoded; a trailing partial one is dropped.
  byteCount = std::min<uint64_t>(byteCount, 0xFFFFFFFFu);
  const uint64_t usable = byteCount - byteCount % blockAlign;
  if (usable == 0) return byteCount == 0 ? ConvertOk : ConvertFailed;

  TChunkImage image;
  image.data = data;
  image.dataBytes = static_cast<sf_count_t>(usable);
  const uint32_t paddedFormat = formatBytes + (formatBytes & 1);
  image.header.assign(28 + paddedFormat, 0);
  uint8_t* h = image.header.data();
  std::memcpy(h, "RIFF", 4);
  PutLe32(h + 4, static_cast<uint32_t>(std::min<uint64_t>(4 + 8 + paddedFormat + 8 + usable, 0xFFFFFFFFu)));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe32(h + 16, formatBytes);
  std::memcpy(h + 20, format, formatBytes);
  std::memcpy(h + 20 + paddedFormat, "data", 4);
  PutLe32(h + 24 + paddedFormat, static_cast<uint32_t>(usable));

  SF_VIRTUAL_IO io{ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, TSndFileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &image));
  if (!file) return ConvertBadFormat;
  if (info.channels != channels || info.samplerate != rate || info.frames <= 0) return ConvertBadFormat;

  // The fact chunk only trims the padding at the end, at most two blocks (some writers
  // flush a whole extra block). A writer that put the count per channel there would
  // otherwise have a stereo sample cut in half.
  int64_t inFrames = info.frames;
  if (IsBlockCoded(tag) && factFrames > 0 && factFrames < inFrames) {
    const int64_t perBlock = info.frames / static_cast<int64_t>(usable / blockAlign);
    const bool perChannel = channels > 1 && factFrames * channels == inFrames;
    if (factFrames > inFrames - 2 * perBlock && !perChannel) inFrames = factFrames;
  }

  // Also keeps the frame arithmetic below far from overflowing.
  if (inFrames > kMaxSampleFrames * (kMaxSourceRate / kOutputRate + 1)) return ConvertBadSize;

  const int outChannels = channels == 1 ? 1 : 2;
  const bool resample = rate != kOutputRate;
  const double ratio = static_cast<double>(kOutputRate) / static_cast<double>(rate);
  const int64_t expected = resample ? (inFrames * kOutputRate + rate - 1) / rate : inFrames;
  if (expected > kMaxSampleFrames) return ConvertBadSize;
  const int64_t capacity = resample ? expected + 64 : expected;

  const int64_t blockFrames = std::max<int64_t>(64, 65536 / channels);
  std::vector<float> decoded, picked, converted;
  std::unique_ptr<SRC_STATE, TResamplerDeleter> resampler;
  try {
    target.data.resize(static_cast<size_t>(capacity) * 2);
    decoded.resize(static_cast<size_t>(blockFrames * channels));
    if (channels > 2) picked.resize(static_cast<size_t>(blockFrames * 2));
    if (resample) converted.resize(static_cast<size_t>((static_cast<double>(blockFrames) * ratio + 64) * outChannels));
  } catch (const std::bad_alloc&) {
    target.FreeData();
    return ConvertNoMemory;
  }
  if (resample) {
    int error = 0;
    resampler.reset(src_new(SRC_SINC_FASTEST, outChannels, &error));
    if (!resampler) {
      target.FreeData();
      return ConvertFailed;
    }
  }

  int64_t read = 0, produced = 0;
  bool finished = false;
  while (!finished) {
    const sf_count_t want = static_cast<sf_count_t>(std::min(blockFrames, inFrames - read));
    const sf_count_t got = want > 0 ? sf_readf_float(file.get(), decoded.data(), want) : 0;
    if (got < 0 || got > want) break;
    read += got;
    const bool lastBlock = got < want || read >= inFrames;
    const float* frames = decoded.data();
    if (channels > 2) {
      for (sf_count_t i = 0; i < got; ++i) {
        picked[static_cast<size_t>(2 * i)] = decoded[static_cast<size_t>(i * channels)];
        picked[static_cast<size_t>(2 * i + 1)] = decoded[static_cast<size_t>(i * channels + 1)];
      }
      frames = picked.data();
    }
    if (!resample) {
      produced += StoreFrames(frames, got, outChannels, target.data, produced);
      finished = lastBlock;
      continue;
    }
    SRC_DATA pass{};
    pass.data_in = frames;
    pass.input_frames = static_cast<long>(got);
    pass.src_ratio = ratio;
    pass.end_of_input = lastBlock ? 1 : 0;
    for (;;) {
      pass.data_out = converted.data();
      pass.output_frames = static_cast<long>(converted.size() / static_cast<size_t>(outChannels));
      if (src_process(resampler.get(), &pass) != 0) {
        target.FreeData();
        return ConvertFailed;
      }
      produced += StoreFrames(converted.data(), pass.output_frames_gen, outChannels, target.data, produced);
      pass.data_in += pass.input_frames_used * outChannels;
      pass.input_frames -= pass.input_frames_used;
      // Input left over, or the tail of the filter still coming out at the end.
      if (pass.input_frames > 0) continue;
      if (lastBlock && pass.output_frames_gen > 0) continue;
      break;
    }
    finished = lastBlock;
  }

  if (read == 0 || produced == 0) {
    target.FreeData();
    return ConvertFailed;
  }
  target.data.resize(static_cast<size_t>(produced) * 2);
  target.frames = produced;
  target.playLength = produced;
  return ConvertOk;
}

int32_t ReadWaveImage(const uint8_t* bytes, uint64_t size, TSampleData& target) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return WaveNotWave;
  // The walk stops at the end the RIFF header claims, if the file is not shorter; a chunk's
  // contents are only ever taken when they lie wholly inside the file.
  const uint64_t end = std::min<uint64_t>(uint64_t{Le32(bytes + 4)} + 8, size);
  uint64_t offset = 12;
  int state = 0;
  const uint8_t* format = nullptr;
  uint32_t formatBytes = 0;
  int64_t factFrames = -1;
  int32_t converted = ConvertOk;
  while (offset + 8 <= end) {
    const uint8_t* id = bytes + offset;
    const uint32_t chunkBytes = Le32(bytes + offset + 4);
    const uint64_t body = offset + 8;
    const bool whole = chunkBytes <= size - body;
    if (std::memcmp(id, "fmt ", 4) == 0 && state == 0) {
      if (!whole) break;
      format = bytes + body;
      formatBytes = chunkBytes;
      state = 1;
    } else if (std::memcmp(id, "fact", 4) == 0 && state == 1 && factFrames < 0) {
      if (whole && chunkBytes >= 4) factFrames = Le32(bytes + body);
    } else if (std::memcmp(id, "data", 4) == 0 && state == 1) {
      if (!whole) break;
      state = 2;
      target.FreeData();
      converted = ConvertToOutputFormat(bytes + body, chunkBytes, target, format, formatBytes, factFrames);
      break;  // later fmt and data chunks are ignored
    }
    offset = body + chunkBytes + (chunkBytes & 1);
  }
  if (state != 2) return WaveNotWave;
  return converted == ConvertOk ? WaveOk : WaveCannotConvert;
}

int32_t ReadWaveFile(const std::string& fileName, TSampleData& target) {
  // Non-blocking, so that a FIFO cannot hang the open; only regular files are read.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return WaveCannotOpen;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return WaveCannotOpen;
  }
  const auto size = static_cast<uint64_t>(status.st_size);
  void* view = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (view == MAP_FAILED) return WaveCannotMap;
  ::madvise(view, size, MADV_SEQUENTIAL);
  const int32_t result = ReadWaveImage(static_cast<const uint8_t*>(view), size, target);
  ::munmap(view, size);
  return result;
}
