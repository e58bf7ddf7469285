/*
 * Tests loading audio samples through ReadSampleFile. Each parameterised case writes the same
 * half-second sine in one format and again as a 16-bit WAV twin. Lossless formats must decode
 * exactly like the twin. Lossy ones must come close to its frame count and loudness. Further tests
 * check the problem code for each kind of unreadable file, and the file-name and message helpers.
 */
#include "formats/SampleFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "formats/WaveFile.h"
#include "support/WaveFixtures.h"

namespace {

// One format under test: its libsndfile format code, sample rate, channel count, and whether the
// codec is lossy.
struct TFormatCase {
  const char* name;
  const char* extension;
  int format;
  int rate;
  int channels;
  bool lossy;
};

// Lets gtest print a case by its name.
void PrintTo(const TFormatCase& c, std::ostream* out) { *out << c.name; }

const TFormatCase kFormatCases[] = {
    {"Flac", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, false},
    {"Aiff", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, false},
    {"Caf", "caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 44100, 2, false},
    {"Wave64", "w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 44100, 2, false},
    {"Rf64", "rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 44100, 2, false},
    {"FlacAt48k", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 2, false},
    {"OggVorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, true},
    {"Opus", "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, true},
    // Mono: the encoder's joint stereo at its default rate loses 2 dB of this stereo sine.
    {"Mp3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, true},
};

// Root mean square of values[from, to). It is the measure used for lossy codecs, which shift the
// waveform but keep its level.
double Rms(const std::vector<int16_t>& values, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(values[i]) * values[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

class SampleFormatTest : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(SampleFormatTest, LoadsLikeItsWaveTwin) {
  const TFormatCase& tc = GetParam();
  TTempDir dir;
  // Half a second: a sine on the left, another at the opposite sign on the right.
  const auto frames = SineFrames(tc.rate / 2, tc.channels, tc.rate, 440, 0.5);
  const std::string twin = dir / "twin.wav";
  const std::string file = dir / (std::string("sample.") + tc.extension);
  ASSERT_TRUE(WriteWave(twin, SF_FORMAT_WAV | SF_FORMAT_PCM_16, tc.rate, tc.channels, frames));
  ASSERT_TRUE(WriteWave(file, tc.format, tc.rate, tc.channels, frames)) << "libsndfile cannot write " << tc.name;
  EXPECT_TRUE(IsSampleFileName(file));

  TSampleData expected, got;
  ASSERT_EQ(ReadSampleFile(twin, expected), TSampleProblem::None);
  ASSERT_EQ(ReadSampleFile(file, got), TSampleProblem::None);
  // Every format decodes to stereo, two values per frame.
  ASSERT_EQ(got.data.size(), static_cast<size_t>(got.frames) * 2);
  if (!tc.lossy) {
    EXPECT_EQ(got.frames, expected.frames);
    EXPECT_EQ(got.data, expected.data);
    return;
  }
  // Lossy codecs add an encoder delay and padding of a few thousand frames at most.
  EXPECT_NEAR(static_cast<double>(got.frames), static_cast<double>(expected.frames), 4096);
  for (int side = 0; side < 2; ++side) {
    const auto a = Side(expected, side), b = Side(got, side);
    const size_t from = a.size() / 4, to = a.size() * 3 / 4;  // away from the codecs' ramps
    // The decoded side may be shorter than the twin, so its window stops at its own end; the level
    // must be within 10 percent.
    EXPECT_NEAR(Rms(b, from, std::min(to, b.size())), Rms(a, from, to), Rms(a, from, to) * 0.1) << "side " << side;
  }
}

// Each instance is named after its case, not an index.
INSTANTIATE_TEST_SUITE_P(Formats, SampleFormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SampleFile, SaysWhyNothingWasRead) {
  TTempDir dir;
  WriteBytes(dir / "text.flac", std::vector<uint8_t>(64, 'x'));
  WriteBytes(dir / "short.wav", {'R', 'I'});
  // A FLAC header whose audio is cut off after the stream info: the format is known, the data is not.
  const auto frames = SineFrames(4410, 1, 44100, 440, 0.5);
  ASSERT_TRUE(WriteWave(dir / "whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, frames));
  auto flac = ReadBytes(dir / "whole.flac");
  flac.resize(100);
  WriteBytes(dir / "cut.flac", flac);
  // A WAV whose format tag is unknown: it is recognised as a file but cannot be decoded.
  const auto pcm = TRiffImage().Chunk("fmt ", FormatBody(0x7777, 2, 44100, 4, 16)).Chunk("data", Pcm16Body({1, 2})).Bytes();
  WriteBytes(dir / "unknown.wav", pcm);
  ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
  // This copy holds FLAC bytes under a .wav name and then loses all permissions. Root can still
  // read it, and then it must load.
  WriteBytes(dir / "locked.wav", ReadBytes(dir / "whole.flac"));
  ::chmod((dir / "locked.wav").c_str(), 0);
  const bool root = ::geteuid() == 0;

  const struct {
    const char* file;
    TSampleProblem problem;
  } cases[] = {
      {"missing.wav", TSampleProblem::NotFound},
      {"fifo.wav", TSampleProblem::CannotOpen},  // and does not hang
      {"locked.wav", root ? TSampleProblem::None : TSampleProblem::CannotOpen},
      {"text.flac", TSampleProblem::Unsupported},
      {"short.wav", TSampleProblem::Unsupported},
      {"unknown.wav", TSampleProblem::CannotDecode},
      {"cut.flac", TSampleProblem::CannotDecode},
  };
  for (const auto& c : cases) {
    TSampleData sample;
    // Filled beforehand, so that each failing case shows it empties the sample.
    sample.data.assign(4, 1);
    sample.frames = 2;
    EXPECT_EQ(ReadSampleFile(dir / c.file, sample), c.problem) << c.file;
    if (c.problem != TSampleProblem::None) {
      EXPECT_TRUE(sample.Empty() && sample.data.empty()) << c.file;
    }
  }
}

TEST(SampleFile, NamesAndTexts) {
  // Extensions match in any case, and a dot in a directory name does not count.
  for (const char* name : {"a.wav", "B.FLAC", "dir.x/c.Ogg", "d.opus", "e.mp3", "f.aif", "g.aiff", "h.caf", "i.w64"})
    EXPECT_TRUE(IsSampleFileName(name)) << name;
  // The extension must end the name, so a bare word or a further extension after it is refused.
  for (const char* name : {"a.txp", "b.mid", "wav", "c.wav.txt", ""}) EXPECT_FALSE(IsSampleFileName(name)) << name;
  // The message names the file by the part after its last backslash.
  EXPECT_EQ(SampleProblemMessage("\\Kits\\Kick.flac", TSampleProblem::TooLong), "Kick.flac not loaded: longer than 10 minutes");
  EXPECT_EQ(SampleProblemMessage("kick.wav", TSampleProblem::None), "");
}

}  // namespace
