/*
 * Reads one sample file into the mixer's format, choosing the reader by the first twelve bytes:
 * RIFF with WAVE goes through the WAV chunk walk, and anything else goes through libsndfile over
 * the whole file. Both paths end in a TSampleProblem, which the text functions turn into words for
 * the user. ReadSampleFile empties the target first, so every failure leaves it without data.
 */
#include "formats/SampleFile.h"

#include <cerrno>
#include <cstring>

#include "base/TextUtils.h"
#include "formats/SampleDecoder.h"
#include "formats/WaveFile.h"

const std::vector<std::string>& SampleFileExtensions() {
  static const std::vector<std::string> extensions = {"wav", "flac", "ogg", "oga", "opus", "mp3", "aif", "aiff",
                                                      "aifc", "caf", "w64", "rf64", "au", "snd", "voc"};
  return extensions;
}

bool IsSampleFileName(const std::string& name) {
  // Each extension is upper-cased and given a leading dot before HasExtension compares it, and the
  // first match ends the search.
  for (const std::string& extension : SampleFileExtensions())
    if (HasExtension(name, "." + UpperCase(extension))) return true;
  return false;
}

namespace {

TSampleProblem FromWaveResult(int32_t result) {
  switch (result) {
    case WaveOk: return TSampleProblem::None;
    case WaveCannotConvert: return TSampleProblem::CannotDecode;
    case WaveTooLong: return TSampleProblem::TooLong;
    // WaveNotWave, WaveCannotOpen and WaveCannotRead all reach the default and read as
    // Unsupported.
    default: return TSampleProblem::Unsupported;
  }
}

// Any other format, through libsndfile's own readers over the file.
TSampleProblem ReadOtherFormat(const TFileSource& file, TSampleData& target) {
  TSoundImage image;
  // The image has no header of its own and spans the file from offset 0, so libsndfile sees the
  // file as it lies.
  image.source = &file;
  image.length = static_cast<int64_t>(file.Size());
  SF_INFO info{};
  TSndFilePtr sound = OpenSoundImage(image, info);
  if (!sound) return TSampleProblem::Unsupported;
  // A file with no channel, or with a rate outside 4000 to 192000 Hz, is refused before any
  // decoding.
  if (info.channels < 1 || info.samplerate < kMinSourceRate || info.samplerate > kMaxSourceRate)
    return TSampleProblem::CannotDecode;
  // Some readers only estimate the length; it still refuses a long file before decoding,
  // and the decoding itself stops at the limit.
  const bool lengthKnown = info.frames > 0 && info.frames < SF_COUNT_MAX;
  // The limit allows a tenth of a second over: at 44100 Hz it is 600 * 44100 + 4410 = 26,464,410
  // frames.
  if (lengthKnown && info.frames > int64_t{kMaxSampleSeconds} * info.samplerate + info.samplerate / 10)
    return TSampleProblem::TooLong;
  // A frame count of -1 decodes to the end, and NoMemory and Failed both report CannotDecode.
  switch (DecodeToOutputFormat(sound.get(), info, -1, target)) {
    case TDecodeResult::Ok: return TSampleProblem::None;
    case TDecodeResult::TooLong: return TSampleProblem::TooLong;
    case TDecodeResult::NoMemory:
    case TDecodeResult::Failed: break;
  }
  return TSampleProblem::CannotDecode;
}

}  // namespace

TSampleProblem ReadSampleFile(const std::string& path, TSampleData& target) {
  target.FreeData();
  const TFileSource file(path);
  // ENOENT and ENOTDIR mean the path leads nowhere, and any other open error is CannotOpen.
  if (!file.IsOpen()) return file.Error() == ENOENT || file.Error() == ENOTDIR ? TSampleProblem::NotFound
                                                                                : TSampleProblem::CannotOpen;
  uint8_t head[12];
  // A file shorter than twelve bytes is refused without trying libsndfile.
  if (file.ReadAt(0, head, sizeof head) < sizeof head) return TSampleProblem::Unsupported;
  // A RIFF WAVE file whose walk fails is not tried again through libsndfile.
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    return FromWaveResult(ReadWaveSource(file, target));
  return ReadOtherFormat(file, target);
}

std::string SampleProblemText(TSampleProblem problem) {
  switch (problem) {
    case TSampleProblem::None: return {};
    case TSampleProblem::NotFound: return "not found";
    case TSampleProblem::CannotOpen: return "cannot be opened";
    case TSampleProblem::Unsupported: return "not a WAV file or a sound format we read";
    case TSampleProblem::CannotDecode: return "cannot be decoded";
    case TSampleProblem::TooLong:
      // With the ten-minute limit this reads "longer than 10 minutes".
      return "longer than " + std::to_string(kMaxSampleSeconds / 60) + " minutes";
  }
  return {};
}

std::string SampleProblemMessage(const std::string& sampleName, TSampleProblem problem) {
  if (problem == TSampleProblem::None) return {};
  return FileNameOf(sampleName) + " not loaded: " + SampleProblemText(problem);
}
