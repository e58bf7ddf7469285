/*
 * Turns 44100 Hz stereo frames into a WAV, FLAC or Ogg Vorbis file through an atomic file.
 * TAudioWriter::Open picks an encoder, opens the file, optionally creates a soxr resampler to the
 * output rate, and starts the encoder. Frames then arrive either as 16-bit data placed straight
 * into the file buffer (16-bit WAV at 44100 Hz only) or as left-justified 32-bit samples. Those
 * samples go through WriteWide, then the resampler when there is one, then Emit, then the encoder.
 * When the source length was given, Emit trims the output to the promised frame count and Finish
 * pads it with silence, so the written length matches any header written up front. Finish then
 * completes the encoder and commits the file, and it abandons the file on any failure.
 */
#include "formats/AudioWriter.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/TextUtils.h"

namespace {

// The rate the mixer renders at: every input frame counts at this rate, and any other output rate
// needs the resampler.
constexpr int kSourceRate = 44100;
constexpr int kChannels = 2;
// RIFF, WAVE, an 8-byte fmt chunk header with an 18-byte body, then the data chunk header: 12 + 8
// + 18 + 8 = 46.
constexpr int kWaveHeaderBytes = 46;
// The RIFF size field is 32 bits, so a file whose RIFF size exceeds this cannot be described.
constexpr int64_t kMaxRiffBytes = std::numeric_limits<uint32_t>::max();

struct TFormatName {
  TAudioFormat format;
  const char* name;
  const char* extension;
};
constexpr TFormatName kFormats[] = {
    {TAudioFormat::Wav16, "wav16", "wav"}, {TAudioFormat::Wav24, "wav24", "wav"},
    {TAudioFormat::Wav32Float, "wav32f", "wav"}, {TAudioFormat::Flac, "flac", "flac"},
    {TAudioFormat::Ogg, "ogg", "ogg"},
};

// Little-endian stores of the low 16 or 32 bits, as RIFF needs.
void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

const char* AudioFormatName(TAudioFormat format) {
  for (const auto& f : kFormats)
    if (f.format == format) return f.name;
  // An empty name for a format missing from kFormats.
  return "";
}

const char* AudioFormatExtension(TAudioFormat format) {
  for (const auto& f : kFormats)
    if (f.format == format) return f.extension;
  return "";
}

bool AudioFormatByName(const std::string& name, TAudioFormat& format) {
  for (const auto& f : kFormats)
    if (name == f.name) {
      format = f.format;
      return true;
    }
  return false;
}

bool AudioFormatForFile(const std::string& path, TAudioFormat& format) {
  // Lowercased, so "X.WAV" and "x.wav" pick the same format.
  const std::string extension = LowerCase(std::filesystem::path(path).extension().string());
  // A .wav name always means 16-bit WAV; the 24-bit and float formats are reached only by name.
  if (extension.empty() || extension == ".wav") format = TAudioFormat::Wav16;
  else if (extension == ".flac") format = TAudioFormat::Flac;
  else if (extension == ".ogg" || extension == ".oga") format = TAudioFormat::Ogg;
  else return false;
  return true;
}

bool IsRenderRate(int rate) { return std::find(std::begin(kRenderRates), std::end(kRenderRates), rate) != std::end(kRenderRates); }

// ------------------------------------------------------------------ encoders

class TAudioEncoder {
 public:
  explicit TAudioEncoder(TAtomicFile& file) : file_(file) {}
  virtual ~TAudioEncoder() = default;
  // Called in order Start, any number of Write, then Finish; on failure a call returns false and
  // leaves its message in error. PatchesBack tells, before the file opens, whether the encoder
  // will rewrite bytes it has already written.
  virtual bool PatchesBack(int64_t outputFrames) const = 0;
  virtual bool Start(int rate, const TAudioTags& tags, int64_t outputFrames) = 0;
  virtual bool Write(const int32_t* frames, int64_t count) = 0;
  virtual bool Finish(int64_t outputFrames) = 0;
  std::string error;

 protected:
  TAtomicFile& file_;
};

namespace {

// WAV as the program has always written it: an 18-byte fmt chunk, the data, then LIST/INFO.
class TWaveEncoder : public TAudioEncoder {
 public:
  TWaveEncoder(TAtomicFile& file, TAudioFormat format)
      : TAudioEncoder(file), bytes_(format == TAudioFormat::Wav16 ? 2 : format == TAudioFormat::Wav24 ? 3 : 4),
        floating_(format == TAudioFormat::Wav32Float) {}

  // The header written at Start is final when the length is known; otherwise Finish must rewrite
  // it at offset 0.
  bool PatchesBack(int64_t outputFrames) const override { return outputFrames < 0; }

  bool Start(int rate, const TAudioTags& tags, int64_t outputFrames) override {
    rate_ = rate;
    list_ = InfoList(tags);
    // An unknown length writes a header for zero frames, which Finish replaces.
    headerFrames_ = std::max<int64_t>(outputFrames, 0);
    const auto header = Header(headerFrames_);
    // A header that would overflow the RIFF size fails at Start rather than after all the data.
    return header.empty() ? Fail() : file_.Write(header.data(), header.size());
  }

  // Four bytes per frame: two channels of 16 bits, the same layout as the file's data chunk.
  int16_t* Int16Room(int frames) { return reinterpret_cast<int16_t*>(file_.Reserve(static_cast<size_t>(frames) * 4)); }

  bool Write(const int32_t* frames, int64_t count) override {
    const size_t values = static_cast<size_t>(count) * kChannels;
    // The samples are converted in the file's buffer and only counted as written by Advance after
    // the loop.
    uint8_t* out = file_.Reserve(values * static_cast<size_t>(bytes_));
    if (!out) return false;
    for (size_t i = 0; i < values; ++i) {
      const int32_t v = frames[i];
      if (floating_) {
        // Dividing by 2^31 maps the full int32 range to [-1, 1).
        const float f = static_cast<float>(v) * (1.0f / 2147483648.0f);
        std::memcpy(out, &f, 4);
      } else {
        // Keeps the top bytes_ bytes of the left-justified sample, lowest first. For bytes_ = 2
        // and v = 0x12345678, the shifts are 16 and 24 and give 0x34, 0x12.
        for (int b = 0; b < bytes_; ++b) out[b] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * (4 - bytes_ + b)));
      }
      out += bytes_;
    }
    file_.Advance(values * static_cast<size_t>(bytes_));
    return true;
  }

  bool Finish(int64_t outputFrames) override {
    // The LIST/INFO chunk follows the data and was already counted in the RIFF size at Start.
    if (!file_.Write(list_.data(), list_.size())) return false;
    // The header from Start is kept when the frame count it promised was reached exactly.
    if (outputFrames == headerFrames_) return true;
    const auto header = Header(outputFrames);
    return header.empty() ? Fail() : file_.WriteAt(0, header.data(), header.size());
  }

 private:
  bool Fail() {
    error = "too long for a WAV file";
    return false;
  }

  std::vector<uint8_t> Header(int64_t frames) const {
    // For example, 1000 frames of 24-bit stereo give 6000 data bytes. The RIFF size then adds the
    // 38 header bytes after the size field and the whole LIST chunk.
    const int64_t dataBytes = frames * kChannels * bytes_;
    const int64_t riffBytes = kWaveHeaderBytes - 8 + dataBytes + static_cast<int64_t>(list_.size());
    if (riffBytes > kMaxRiffBytes) return {};
    std::vector<uint8_t> h(kWaveHeaderBytes, 0);
    std::memcpy(h.data(), "RIFF", 4);
    Put32(h.data() + 4, static_cast<uint32_t>(riffBytes));
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    // An 18-byte fmt body, so the two-byte extension size at offset 36 is present and zero.
    Put32(h.data() + 16, 18);
    // Format tag 3 for IEEE float and 1 for integer PCM.
    Put16(h.data() + 20, floating_ ? 3 : 1);
    Put16(h.data() + 22, kChannels);
    Put32(h.data() + 24, static_cast<uint32_t>(rate_));
    // Byte rate: for example, 48000 Hz × 2 channels × 3 bytes = 288000.
    Put32(h.data() + 28, static_cast<uint32_t>(rate_ * kChannels * bytes_));
    Put16(h.data() + 32, static_cast<uint32_t>(kChannels * bytes_));
    Put16(h.data() + 34, static_cast<uint32_t>(8 * bytes_));
    Put16(h.data() + 36, 0);
    std::memcpy(h.data() + 38, "data", 4);
    Put32(h.data() + 42, static_cast<uint32_t>(dataBytes));
    return h;
  }

  // "LIST" + size + "INFO" + the three texts; each sub-chunk's size is its text and the
  // terminating zero, with a pad byte after an odd size.
  static std::vector<uint8_t> InfoList(const TAudioTags& tags) {
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'I', 'N', 'F', 'O'};
    const std::pair<const char*, const std::string*> texts[] = {
        {"ICMT", &tags.comment}, {"INAM", &tags.title}, {"ISFT", &tags.software}};
    for (const auto& [id, text] : texts) {
      // For example, a title "ab" gets size 3, which is odd, so a pad byte follows and the next
      // sub-chunk starts on an even offset.
      const auto size = static_cast<uint32_t>(text->size() + 1);
      list.insert(list.end(), id, id + 4);
      uint8_t sizeBytes[4];
      Put32(sizeBytes, size);
      list.insert(list.end(), sizeBytes, sizeBytes + 4);
      list.insert(list.end(), text->begin(), text->end());
      list.push_back(0);
      if (size % 2 == 1) list.push_back(0);
    }
    // The LIST size excludes its own id and size field.
    Put32(list.data() + 4, static_cast<uint32_t>(list.size() - 8));
    return list;
  }

  int bytes_;
  bool floating_;
  int rate_ = kSourceRate;
  int64_t headerFrames_ = 0;
  std::vector<uint8_t> list_;
};

// FLAC and Ogg Vorbis through libsndfile, which writes into the atomic file.
class TSndfileEncoder : public TAudioEncoder {
 public:
  TSndfileEncoder(TAtomicFile& file, TAudioFormat format) : TAudioEncoder(file), format_(format) {}
  ~TSndfileEncoder() override {
    if (sound_) sf_close(sound_);
  }

  bool PatchesBack(int64_t) const override { return true; }

  // The frame count is not needed, since libsndfile patches its own headers through the Seek and
  // WriteBytes callbacks.
  bool Start(int rate, const TAudioTags& tags, int64_t) override {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = kChannels;
    info.format = format_ == TAudioFormat::Flac ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // libsndfile writes through these callbacks into the atomic file instead of opening a path
    // itself.
    SF_VIRTUAL_IO io{Length, Seek, Read, WriteBytes, Tell};
    sound_ = sf_open_virtual(&io, SFM_WRITE, &info, this);
    if (!sound_) return Fail();
    sf_set_string(sound_, SF_STR_TITLE, tags.title.c_str());
    sf_set_string(sound_, SF_STR_COMMENT, tags.comment.c_str());
    sf_set_string(sound_, SF_STR_SOFTWARE, tags.software.c_str());
    return true;
  }

  bool Write(const int32_t* frames, int64_t count) override {
    // A short write counts as failure.
    return sf_writef_int(sound_, frames, count) == count || Fail();
  }

  bool Finish(int64_t) override {
    const int closed = sf_close(sound_);
    sound_ = nullptr;
    // failed_ catches a write callback that failed even when sf_close itself reports success.
    return (closed == 0 && !failed_) || Fail();
  }

 private:
  bool Fail() {
    // Only the first message is kept, and the file's own error is preferred to libsndfile's.
    if (error.empty()) error = file_.Error().empty() ? sf_strerror(sound_) : file_.Error();
    return false;
  }
  static TSndfileEncoder& Self(void* user) { return *static_cast<TSndfileEncoder*>(user); }
  // The file's position is its end so far, since appends move it and WriteAt does not.
  static sf_count_t Length(void* user) { return Self(user).file_.Position(); }
  // cursor_ is libsndfile's idea of where it is writing, which may lie behind the file's end after
  // a seek.
  static sf_count_t Tell(void* user) { return Self(user).cursor_; }
  // Writing only: reads yield nothing.
  static sf_count_t Read(void*, sf_count_t, void*) { return 0; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    TSndfileEncoder& self = Self(user);
    const sf_count_t base = whence == SEEK_CUR ? self.cursor_ : whence == SEEK_END ? self.file_.Position() : 0;
    // A seek before the start is refused with -1 and leaves cursor_ unchanged.
    if (base + offset < 0) return -1;
    return self.cursor_ = base + offset;
  }
  static sf_count_t WriteBytes(const void* data, sf_count_t count, void* user) {
    TSndfileEncoder& self = Self(user);
    const auto size = static_cast<size_t>(count);
    // At the end the bytes are appended; behind it they overwrite earlier output, as when
    // libsndfile rewrites a header.
    const bool ok = self.cursor_ == self.file_.Position() ? self.file_.Write(data, size)
                                                          : self.file_.WriteAt(self.cursor_, data, size);
    if (!ok) {
      self.failed_ = true;
      // Returning 0 tells libsndfile the write failed; failed_ keeps that for Finish.
      return 0;
    }
    self.cursor_ += count;
    return count;
  }

  TAudioFormat format_;
  SNDFILE* sound_ = nullptr;
  sf_count_t cursor_ = 0;
  bool failed_ = false;
};

}  // namespace

// ------------------------------------------------------------------ resampler

struct TAudioWriter::TResampler {
  soxr_t soxr = nullptr;
  std::vector<int32_t> out;
  ~TResampler() {
    if (soxr) soxr_delete(soxr);
  }
};

TAudioWriter::TAudioWriter() = default;
TAudioWriter::~TAudioWriter() { Abandon(); }

// The writer's own message comes first, then the file's, such as a failed Open.
const std::string& TAudioWriter::Error() const { return error_.empty() ? file_.Error() : error_; }

bool TAudioWriter::Open(const std::string& target, TAudioFormat format, int rate, const TAudioTags& tags,
                        int64_t sourceFrames) {
  rate_ = rate;
  sourcePromised_ = sourceFrames;
  // Rounded to the nearest frame. For example, 100 source frames at 96000 Hz give (9600000 +
  // 22050) / 44100 = 218.
  outputPromised_ = sourceFrames < 0 ? -1 : (sourceFrames * rate + kSourceRate / 2) / kSourceRate;
  // Only here does the input layout equal the file's: no resampling and 16-bit stereo samples.
  takesInt16_ = format == TAudioFormat::Wav16 && rate == kSourceRate;
  // The encoder is made before the file opens because its PatchesBack decides how the file is
  // opened.
  if (format == TAudioFormat::Flac || format == TAudioFormat::Ogg)
    encoder_ = std::make_unique<TSndfileEncoder>(file_, format);
  else
    encoder_ = std::make_unique<TWaveEncoder>(file_, format);
  if (!file_.Open(target, encoder_->PatchesBack(outputPromised_))) return false;
  if (rate != kSourceRate) {
    resampler_ = std::make_unique<TResampler>();
    // Interleaved int32 in and out, matching WriteWide's samples.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT32_I, SOXR_INT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t failure = nullptr;
    resampler_->soxr = soxr_create(kSourceRate, rate, kChannels, &failure, &io, &quality, nullptr);
    if (!resampler_->soxr) {
      error_ = failure ? failure : "the resampler could not be created";
      return false;
    }
  }
  if (encoder_->Start(rate, tags, outputPromised_)) return true;
  error_ = encoder_->error;
  return false;
}

int16_t* TAudioWriter::Int16Room(int frames) {
  // takesInt16_ is only set for Wav16, which always gets a TWaveEncoder, so the cast matches the
  // object.
  return takesInt16_ ? static_cast<TWaveEncoder*>(encoder_.get())->Int16Room(frames) : nullptr;
}

void TAudioWriter::Int16Written(int frames) {
  // Without a resampler, one source frame is one output frame. This path skips Emit and so its
  // trimming to outputPromised_.
  file_.Advance(static_cast<size_t>(frames) * 4);
  sourceWritten_ += frames;
  outputWritten_ += frames;
}

bool TAudioWriter::WriteWide(const int32_t* frames, int count) {
  // Counted at the source rate before resampling, which Finish compares with sourcePromised_.
  sourceWritten_ += count;
  return resampler_ ? WriteResampled(frames, count) : Emit(frames, count);
}

bool TAudioWriter::Emit(const int32_t* frames, int64_t count) {
  // The output has exactly as many frames as the source's length promises.
  if (outputPromised_ >= 0) count = std::min(count, outputPromised_ - outputWritten_);
  // Frames past the promised length are dropped and still count as success.
  if (count <= 0) return true;
  outputWritten_ += count;
  if (encoder_->Write(frames, count)) return true;
  error_ = encoder_->error;
  return false;
}

bool TAudioWriter::WriteResampled(const int32_t* frames, int64_t count) {
  TResampler& r = *resampler_;
  // Output space for the input scaled to the new rate, plus 64 frames of slack. For example, 4096
  // frames at 96000 Hz give 8916 + 64 = 8980.
  const size_t room = static_cast<size_t>(count) * static_cast<size_t>(rate_) / kSourceRate + 64;
  r.out.resize(room * kChannels);
  while (true) {
    size_t used = 0, made = 0;
    if (const soxr_error_t failure = soxr_process(r.soxr, frames, static_cast<size_t>(count), &used, r.out.data(), room, &made)) {
      error_ = failure;
      return false;
    }
    if (!Emit(r.out.data(), static_cast<int64_t>(made))) return false;
    // soxr may take only part of the input, so the loop goes on with the rest.
    frames += used * kChannels;
    count -= static_cast<int64_t>(used);
    // Stops when all input is taken or when a pass neither took nor made anything, which avoids
    // spinning.
    if (count <= 0 || (used == 0 && made == 0)) return true;
  }
}

bool TAudioWriter::FlushResampler() {
  TResampler& r = *resampler_;
  const size_t room = 4096;
  r.out.resize(room * kChannels);
  for (;;) {
    size_t made = 0;
    // A null input tells soxr the input has ended, so it gives out the frames it still holds.
    if (const soxr_error_t failure = soxr_process(r.soxr, nullptr, 0, nullptr, r.out.data(), room, &made)) {
      error_ = failure;
      return false;
    }
    if (made == 0) return true;
    if (!Emit(r.out.data(), static_cast<int64_t>(made))) return false;
  }
}

bool TAudioWriter::Finish() {
  // Without an encoder there is nothing to finish: the writer was never opened, or it was already
  // finished or abandoned.
  if (!encoder_) return false;
  bool ok = error_.empty();
  // A stream cannot have its header corrected: give it the length the header promised.
  if (ok && file_.IsStream() && sourcePromised_ > sourceWritten_) {
    const std::vector<int32_t> silence(4096 * kChannels, 0);
    while (ok && sourceWritten_ < sourcePromised_) {
      const int n = static_cast<int>(std::min<int64_t>(4096, sourcePromised_ - sourceWritten_));
      if (takesInt16_) {
        int16_t* room = Int16Room(n);
        ok = room != nullptr;
        if (ok) {
          std::memset(room, 0, static_cast<size_t>(n) * 4);
          Int16Written(n);
        }
      } else {
        ok = WriteWide(silence.data(), n);
      }
    }
  }
  // Drained only after all input, including the stream padding, has gone in.
  if (ok && resampler_) ok = FlushResampler();
  // Resampling can yield a few frames fewer than the rounded promise; padding makes the output
  // exact, but only when the source length was met.
  if (ok && outputPromised_ >= 0 && sourceWritten_ == sourcePromised_) {
    const std::vector<int32_t> silence(4096 * kChannels, 0);
    while (ok && outputWritten_ < outputPromised_)
      ok = Emit(silence.data(), std::min<int64_t>(4096, outputPromised_ - outputWritten_));
  }
  if (ok && !encoder_->Finish(outputWritten_)) {
    ok = false;
    // An earlier error is kept in preference to the encoder's.
    if (error_.empty()) error_ = encoder_->error;
  }
  ok = ok && file_.Commit();
  // The encoders and resampler are released before the file is abandoned or kept, and a later
  // Finish returns false.
  encoder_.reset();
  resampler_.reset();
  if (!ok) file_.Abandon();
  return ok;
}

void TAudioWriter::Abandon() {
  encoder_.reset();
  resampler_.reset();
  file_.Abandon();
}
