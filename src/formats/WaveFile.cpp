#include "formats/WaveFile.h"

#include <algorithm>
#include <cstring>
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
// Every kind of format we know is described by its first 40 bytes, but for MS ADPCM's
// coefficient table; more than this many bytes would be a table no decoder takes.
constexpr uint32_t kFormatBytesRead = 40;
constexpr uint32_t kMaxFormatBytes = 1024;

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

}  // namespace


namespace {

int32_t FromDecodeResult(TDecodeResult result) {
  switch (result) {
    case TDecodeResult::Ok: return ConvertOk;
    case TDecodeResult::TooLong: return ConvertBadSize;
    case TDecodeResult::NoMemory: return ConvertNoMemory;
    case TDecodeResult::Failed: break;
  }
  return ConvertFailed;
}

// Converts the data chunk at offset in source. libsndfile reads a RIFF image made of a
// fresh header and the chunk as it lies in the source, so the data is never copied whole.
int32_t ConvertChunk(const TByteSource& source, uint64_t offset, uint64_t byteCount, TSampleData& target,
                     const uint8_t* format, uint32_t formatBytes, int64_t factFrames) {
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

  TSoundImage image;
  image.source = &source;
  image.offset = offset;
  image.length = static_cast<int64_t>(usable);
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

  SF_INFO info{};
  TSndFilePtr file = OpenSoundImage(image, info);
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
  return FromDecodeResult(DecodeToOutputFormat(file.get(), info, inFrames, target));
}

}  // namespace

int32_t ConvertToOutputFormat(const uint8_t* data, uint64_t byteCount, TSampleData& target, const uint8_t* format,
                              uint32_t formatBytes, int64_t factFrames) {
  const TMemorySource source(data, byteCount);
  return ConvertChunk(source, 0, byteCount, target, format, formatBytes, factFrames);
}

int32_t ReadWaveSource(const TByteSource& source, TSampleData& target) {
  const uint64_t size = source.Size();
  uint8_t head[12];
  if (source.ReadAt(0, head, sizeof head) < sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return WaveNotWave;
  // The walk stops at the end the RIFF header claims, if the file is not shorter. A chunk
  // is only taken when it lies wholly inside the file, so no size read from the file is
  // ever allocated or read before it was checked against the file's real size.
  const uint64_t end = std::min<uint64_t>(uint64_t{Le32(head + 4)} + 8, size);
  uint64_t offset = 12;
  int state = 0;
  std::vector<uint8_t> format;
  int64_t factFrames = -1;
  int32_t converted = ConvertOk;
  while (offset + 8 <= end) {
    uint8_t header[8];
    if (source.ReadAt(offset, header, sizeof header) < sizeof header) break;
    const uint32_t chunkBytes = Le32(header + 4);
    const uint64_t body = offset + 8;
    const bool whole = chunkBytes <= size - body;
    if (std::memcmp(header, "fmt ", 4) == 0 && state == 0) {
      if (!whole) break;
      format.resize(std::min(chunkBytes, kFormatBytesRead));
      format.resize(source.ReadAt(body, format.data(), format.size()));
      if (format.size() >= 22 && Le16(format.data()) == kTagMsAdpcm) {
        const uint32_t table = std::min({chunkBytes, kMaxFormatBytes, FormatBytesNeeded(format.data(), 22)});
        format.resize(std::max<size_t>(table, format.size()));
        format.resize(source.ReadAt(body, format.data(), format.size()));
      }
      state = 1;
    } else if (std::memcmp(header, "fact", 4) == 0 && state == 1 && factFrames < 0) {
      uint8_t count[4];
      if (whole && chunkBytes >= 4 && source.ReadAt(body, count, 4) == 4) factFrames = Le32(count);
    } else if (std::memcmp(header, "data", 4) == 0 && state == 1) {
      if (!whole) break;
      state = 2;
      target.FreeData();
      converted = ConvertChunk(source, body, chunkBytes, target, format.data(), static_cast<uint32_t>(format.size()),
                               factFrames);
      break;  // later fmt and data chunks are ignored
    }
    offset = body + chunkBytes + (chunkBytes & 1);
  }
  if (state != 2) return WaveNotWave;
  if (converted == ConvertBadSize) return WaveTooLong;
  return converted == ConvertOk ? WaveOk : WaveCannotConvert;
}

int32_t ReadWaveImage(const uint8_t* bytes, uint64_t size, TSampleData& target) {
  return ReadWaveSource(TMemorySource(bytes, size), target);
}

int32_t ReadWaveFile(const std::string& fileName, TSampleData& target) {
  const TFileSource file(fileName);
  if (!file.IsOpen()) return WaveCannotOpen;
  if (file.Size() == 0) return WaveCannotRead;
  return ReadWaveSource(file, target);
}
