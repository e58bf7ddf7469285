#pragma once
// Fixtures for the sample tests: a temporary folder, WAV files written by libsndfile, and
// hand-made RIFF images for damaged files.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "model/SampleData.h"

class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamborix-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TTempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Interleaved 16-bit frames: channel c of frame i is a sine of frequency (c + 1) x hz,
// at the given fraction of full scale, with a sign that alternates between channels.
inline std::vector<int16_t> SineFrames(int64_t frames, int channels, int rate, double hz, double level) {
  std::vector<int16_t> out(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const double phase = 2 * std::numbers::pi * hz * (c + 1) * static_cast<double>(i) / rate;
      out[static_cast<size_t>(i * channels + c)] =
          static_cast<int16_t>(std::lround((c % 2 ? -level : level) * 32767 * std::sin(phase)));
    }
  return out;
}

// Writes frames with libsndfile in the given major and minor format; false if refused.
inline bool WriteWave(const std::string& path, int format, int rate, int channels, const std::vector<int16_t>& frames) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const sf_count_t count = static_cast<sf_count_t>(frames.size() / static_cast<size_t>(channels));
  bool ok;
  const int subtype = format & SF_FORMAT_SUBMASK;
  if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
    // Shorts go into float files unscaled; write them as fractions of full scale.
    std::vector<float> scaled(frames.begin(), frames.end());
    for (auto& v : scaled) v /= 32768.0f;
    ok = sf_writef_float(file, scaled.data(), count) == count;
  } else {
    ok = sf_writef_short(file, frames.data(), count) == count;
  }
  sf_close(file);
  return ok;
}

// Frames libsndfile itself reads from a file: block-coded formats are padded to whole blocks.
inline int64_t FramesInFile(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return -1;
  sf_close(file);
  return info.frames;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets the frame count of a file's fact chunk; false when it has none.
inline bool SetFactFrames(const std::string& path, uint32_t frames) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  for (size_t at = 12; at + 12 <= bytes.size();) {
    const uint32_t size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (uint32_t{bytes[at + 7]} << 24);
    if (std::equal(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4, "fact")) {
      for (int i = 0; i < 4; ++i) bytes[at + 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(frames >> (8 * i));
      WriteBytes(path, bytes);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

// A RIFF image assembled chunk by chunk; sizes can be set to lie.
class TRiffImage {
 public:
  TRiffImage& Chunk(const std::string& id, const std::vector<uint8_t>& body, int64_t declaredSize = -1) {
    bytes_.insert(bytes_.end(), id.begin(), id.begin() + 4);
    Put32(declaredSize >= 0 ? static_cast<uint32_t>(declaredSize) : static_cast<uint32_t>(body.size()));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    if (body.size() % 2) bytes_.push_back(0);
    return *this;
  }
  TRiffImage& Raw(const std::vector<uint8_t>& raw) {
    bytes_.insert(bytes_.end(), raw.begin(), raw.end());
    return *this;
  }
  // The whole file; riffSize < 0 gives the true size.
  std::vector<uint8_t> Bytes(int64_t riffSize = -1) const {
    const uint8_t head[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    std::vector<uint8_t> out(head, head + 12);
    out.reserve(12 + bytes_.size());
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    const uint32_t size = riffSize >= 0 ? static_cast<uint32_t>(riffSize) : static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(size >> (8 * i));
    return out;
  }

 private:
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

// A fmt chunk body: tag, channels, rate, block align, bits, then any extra bytes.
inline std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                                       uint16_t bits, const std::vector<uint8_t>& extra = {}) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(tag);
  put16(channels);
  put32(rate);
  put32(rate * blockAlign);
  put16(blockAlign);
  put16(bits);
  b.insert(b.end(), extra.begin(), extra.end());
  return b;
}

inline std::vector<uint8_t> Pcm16Body(const std::vector<int16_t>& values) {
  std::vector<uint8_t> b;
  for (int16_t v : values) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  }
  return b;
}

// Interleaved stereo sample from left and right values.
inline TSampleData StereoSample(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
  TSampleData s;
  s.frames = static_cast<int64_t>(left.size());
  for (size_t i = 0; i < left.size(); ++i) {
    s.data.push_back(left[i]);
    s.data.push_back(right[i]);
  }
  s.playLength = s.frames;
  return s;
}

inline std::vector<int16_t> Side(const TSampleData& s, int side) {
  std::vector<int16_t> out;
  for (int64_t i = 0; i < s.frames; ++i) out.push_back(s.data[static_cast<size_t>(2 * i + side)]);
  return out;
}
