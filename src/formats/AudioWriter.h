#pragma once
// Writing rendered sound: 16-bit, 24-bit or float WAV (with a LIST/INFO chunk), FLAC or Ogg
// Vorbis (with the same texts as Vorbis comments), at 44100 Hz or resampled to another rate.
// Files are replaced safely and written in large aligned pieces; devices, FIFOs and
// standard output are streamed front to back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/AtomicFile.h"

enum class TAudioFormat { Wav16, Wav24, Wav32Float, Flac, Ogg };

constexpr int kRenderRates[] = {44100, 48000, 88200, 96000};

const char* AudioFormatName(TAudioFormat format);  // "wav16", "flac", ...
const char* AudioFormatExtension(TAudioFormat format);  // "wav", "flac", "ogg"
bool AudioFormatByName(const std::string& name, TAudioFormat& format);
// The format a file's extension asks for: .wav (16-bit), .flac, .ogg or .oga. A name
// without an extension gets 16-bit WAV. False for an extension no format is written with.
bool AudioFormatForFile(const std::string& path, TAudioFormat& format);
bool IsRenderRate(int rate);

struct TAudioTags {
  std::string title, comment, software;
};

class TAudioEncoder;

class TAudioWriter {
 public:
  TAudioWriter();
  ~TAudioWriter();  // an unfinished file is removed
  TAudioWriter(const TAudioWriter&) = delete;
  TAudioWriter& operator=(const TAudioWriter&) = delete;

  // sourceFrames: how many 44100 Hz frames will be written, or -1 when not known yet.
  // Knowing it lets a stream get its header first.
  bool Open(const std::string& target, TAudioFormat format, int rate, const TAudioTags& tags, int64_t sourceFrames);
  // 16-bit WAV at 44100 Hz takes the mixer's 16-bit frames straight into the file buffer.
  bool TakesInt16() const { return takesInt16_; }
  int16_t* Int16Room(int frames);
  void Int16Written(int frames);
  // Every other output takes 44100 Hz frames as left-justified 32-bit samples.
  bool WriteWide(const int32_t* frames, int count);
  // Completes the file. A stream promised more frames than came gets silence to match.
  bool Finish();
  void Abandon();
  // The target is a device, a FIFO or standard output: what was written is gone out.
  bool IsStream() const { return file_.IsStream(); }
  int64_t SourceFrames() const { return sourceWritten_; }
  const std::string& Error() const;

 private:
  friend class TAudioEncoder;
  bool WriteResampled(const int32_t* frames, int64_t count);
  bool Emit(const int32_t* frames, int64_t count);  // at the output rate, to the encoder
  bool FlushResampler();

  TAtomicFile file_;
  std::unique_ptr<TAudioEncoder> encoder_;
  struct TResampler;
  std::unique_ptr<TResampler> resampler_;
  int rate_ = 44100;
  bool takesInt16_ = false;
  int64_t sourcePromised_ = -1;
  int64_t sourceWritten_ = 0;
  int64_t outputPromised_ = -1;  // exact output frames when the source length is known
  int64_t outputWritten_ = 0;
  std::string error_;
};
