/*
 * Tests the WAV reader and its conversion to the output format, stereo 16-bit at 44100 Hz. A
 * parameterised suite writes sines with libsndfile in many encodings, rates and channel counts,
 * then checks the decoded frame count and samples. Hand-built RIFF images with damaged headers,
 * chunks and fields go to ReadWaveImage. ReadWaveFile meets files that cannot be opened, claim
 * absurd sizes or shrink while being read. The last test covers the bounds of TMemorySource.
 */
#include "formats/WaveFile.h"
#include "formats/SampleDecoder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "support/WaveFixtures.h"

namespace {

// Frequency and level of the test sine; channel c plays at kHz × (c + 1), as Ideal gives it.
constexpr double kHz = 300;
constexpr double kLevel = 0.5;
constexpr int kExact = -1;     // every sample equals the written one
constexpr int kPeakOnly = -2;  // a codec that keeps the level, not the waveform

// One encoding to decode, with the error allowed for it.
struct TDecodeCase {
  const char* name;
  int format;
  int rate;
  int channels;
  int tolerance;  // largest difference from the ideal sine, or kExact / kPeakOnly
};

// Test listings name a case by its name, not by its bytes (which hold a pointer).
void PrintTo(const TDecodeCase& c, std::ostream* out) { *out << c.name; }

// Every kExact case is at 44100 Hz, so each output sample can be compared with the one written.
// Resampled and lossy cases get a tolerance in sample units instead.
const TDecodeCase kDecodeCases[] = {
    {"Pcm16Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, kExact},
    {"Pcm16Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, kExact},
    {"Pcm8Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1, 260},
    {"Pcm24Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, kExact},
    {"Pcm32Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 2, kExact},
    {"Float32Stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, kExact},
    {"Float64Stereo", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100, 2, kExact},
    {"MuLaw8k", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 700},
    {"ALaw22k", SF_FORMAT_WAV | SF_FORMAT_ALAW, 22050, 2, 700},
    {"ImaAdpcmStereo", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 2, 1500},
    {"ImaAdpcm11k", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 11025, 1, 1500},
    {"MsAdpcmStereo", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 44100, 2, 1500},
    {"MsAdpcm22k", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 1, 1500},
    {"Gsm610", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, kPeakOnly},
    {"ExtensiblePcm16", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 2, 330},
    {"ExtensibleFloatSixChannels", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 96000, 6, 330},
    {"ExtensiblePcm24SixChannels", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 44100, 6, kExact},
    {"Rate4000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000, 1, 330},
    {"Rate11025", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 2, 330},
    {"Rate32000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 2, 330},
    {"Rate48000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 330},
    {"Rate88200", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 88200, 2, 330},
    {"Rate192000", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 192000, 2, 330},
    {"OddRate44101", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44101, 2, 330},
};

// The written sine of channel c at output time t (seconds).
double Ideal(int c, double t) {
  // Odd channels are inverted and each channel has its own frequency, so swapped or mixed channels
  // show up as errors.
  return (c % 2 ? -kLevel : kLevel) * 32767 * std::sin(2 * std::numbers::pi * kHz * (c + 1) * t);
}

class DecodeTest : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeTest, DecodesToStereoAtTheOutputRate) {
  const TDecodeCase& tc = GetParam();
  TTempDir dir;
  // A quarter of a second of input at the case's rate.
  const int64_t inFrames = tc.rate / 4;
  const auto written = SineFrames(inFrames, tc.channels, tc.rate, kHz, kLevel);
  const std::string path = dir / "fixture.wav";
  ASSERT_TRUE(WriteWave(path, tc.format, tc.rate, tc.channels, written)) << sf_strerror(nullptr);
  // libsndfile's IMA writer counts the padding of the last block into the fact chunk;
  // other writers put the true count there, which is what cuts the padding off.
  if ((tc.format & SF_FORMAT_SUBMASK) == SF_FORMAT_IMA_ADPCM) {
    ASSERT_TRUE(SetFactFrames(path, static_cast<uint32_t>(inFrames)));
  }

  TSampleData sample;
  ASSERT_EQ(ReadWaveFile(path, sample), WaveOk);
  // The output always runs at 44100 Hz, so Rate4000 writes 1000 frames, which must become 11025
  // within one frame.
  const double exactFrames = static_cast<double>(inFrames) * 44100.0 / tc.rate;
  EXPECT_LE(std::abs(static_cast<double>(sample.frames) - exactFrames), 1.0);
  ASSERT_EQ(sample.data.size(), static_cast<size_t>(sample.frames) * 2);
  // A freshly read sample plays all of its frames.
  EXPECT_EQ(sample.playLength, sample.frames);

  const auto left = Side(sample, 0), right = Side(sample, 1);
  if (tc.channels == 1) {
    EXPECT_EQ(left, right) << "mono is copied to both sides";
  }

  // The left side should peak near kLevel × 32767, about 16383, whatever the encoding.
  const int peak = *std::max_element(left.begin(), left.end());
  const double level = kLevel * 32767;
  if (tc.tolerance == kPeakOnly) {
    EXPECT_NEAR(peak, level, level * 0.25);
    return;
  }
  EXPECT_NEAR(peak, level, tc.tolerance == kExact ? 1 : tc.tolerance);
  for (int probe = 1; probe < 8; ++probe) {
    // Seven probes, an eighth of the length apart and away from both ends.
    const int64_t i = sample.frames * probe / 8;
    for (int c = 0; c < 2; ++c) {
      const int got = (c == 0 ? left : right)[static_cast<size_t>(i)];
      // Output sides 0 and 1 come from input channels 0 and 1, and a mono file feeds both. The
      // six-channel exact case therefore also shows that the other four channels are not mixed in.
      const int source = tc.channels == 1 ? 0 : c;
      if (tc.tolerance == kExact)
        EXPECT_EQ(got, written[static_cast<size_t>(i * tc.channels + source)]) << "frame " << i << " side " << c;
      else
        EXPECT_NEAR(got, Ideal(source, static_cast<double>(i) / 44100), tc.tolerance) << "frame " << i << " side " << c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(BlockCodedWave, FactChunkOnlyTrimsThePaddingOfTheLastBlock) {
  TTempDir dir;
  const std::string path = dir / "ima.wav";
  const int64_t written = 11025;
  ASSERT_TRUE(WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 44100, 2, SineFrames(written, 2, 44100, kHz, kLevel)));
  // libsndfile counts the padding of the last block, so the file holds more frames than the 11025
  // written.
  const int64_t padded = FramesInFile(path);
  ASSERT_GT(padded, written);
  // A fact count is used only when it cuts off end-of-block padding. Zero, a per-channel count, a
  // count above the frames present, or one more than two blocks short all leave every frame.
  struct {
    int64_t fact;
    int64_t frames;
  } const cases[] = {
      {written, written},     // the true count
      {padded / 2, padded},   // a count per channel of a stereo file: not believed
      {padded + 100, padded}, // more than there is
      {written - 2 * 2041, padded},  // more than two blocks (2041 frames each) short
      {0, padded},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetFactFrames(path, static_cast<uint32_t>(c.fact)));
    TSampleData sample;
    ASSERT_EQ(ReadWaveFile(path, sample), WaveOk);
    EXPECT_EQ(sample.frames, c.frames) << "fact " << c.fact;
  }
}

// ---------------------------------------------------------------- damaged files

const std::vector<uint8_t> kPcmFormat = FormatBody(1, 2, 44100, 4, 16);
// Eight interleaved values, four stereo frames, matching kPcmFormat: PCM tag 1, two channels,
// 44100 Hz, 4-byte blocks, 16 bits.
const std::vector<uint8_t> kFourFrames = Pcm16Body({100, -100, 200, -200, 300, -300, 400, -400});

// A RIFF image, the result ReadWaveImage must give for it, and the frames it must leave in the
// sample.
struct TDamageCase {
  const char* name;
  std::vector<uint8_t> file;
  int32_t result;
  int64_t frames;
};

// Builds each damaged image from a valid layout. The range cases bound the accepted rates to 4000
// through 192000 Hz. In PartialLastFrame, five values make two whole stereo frames and a dropped
// half.
std::vector<TDamageCase> DamageCases() {
  const auto good = TRiffImage().Chunk("fmt ", kPcmFormat).Chunk("data", kFourFrames);
  auto truncated = good.Bytes();
  // Three bytes short, so the data chunk claims more than the file holds.
  truncated.resize(truncated.size() - 3);
  // Five bytes left: a chunk id and part of its size.
  auto straddling = TRiffImage().Chunk("fmt ", kPcmFormat).Raw({'d', 'a', 't', 'a', 16}).Bytes();
  // Mono IMA ADPCM with 36-byte blocks; the data chunk below holds only 20 bytes, less than one
  // block.
  std::vector<uint8_t> ima = FormatBody(0x11, 1, 44100, 36, 4, {2, 0, 65, 0});
  // An MS ADPCM format whose extra part carries no coefficient table.
  std::vector<uint8_t> msAdpcmNoCoefficients = FormatBody(2, 1, 44100, 64, 4, {4, 0, 116, 0, 0, 0});
  // An extensible tag whose extra part is far too short for the extension.
  std::vector<uint8_t> extensibleTooShort = FormatBody(0xFFFE, 2, 44100, 4, 16, {0, 0});
  // Bytes(n) sets the RIFF size to n. A size larger than the file is tolerated, but 4 + 8 + 16
  // covers only WAVE, the fmt header and its body, and ends before data.
  return {
      {"Valid", good.Bytes(), WaveOk, 4},
      {"RiffSizeLargerThanFile", good.Bytes(1 << 30), WaveOk, 4},
      {"RiffSizeEndsBeforeData", good.Bytes(4 + 8 + 16), WaveNotWave, 0},
      {"DataSizePastTheEnd", truncated, WaveNotWave, 0},
      {"DataSizeHuge", TRiffImage().Chunk("fmt ", kPcmFormat).Chunk("data", kFourFrames, 0xFFFFFFF0).Bytes(),
       WaveNotWave, 0},
      {"FmtSizePastTheEnd", TRiffImage().Chunk("fmt ", kPcmFormat, 4000).Bytes(), WaveNotWave, 0},
      {"ChunkHeaderCutOff", straddling, WaveNotWave, 0},
      {"FmtTooShort", TRiffImage().Chunk("fmt ", {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 4, 0}).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"ZeroChannels", TRiffImage().Chunk("fmt ", FormatBody(1, 0, 44100, 4, 16)).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"RateZero", TRiffImage().Chunk("fmt ", FormatBody(1, 2, 0, 4, 16)).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"RateBelowRange", TRiffImage().Chunk("fmt ", FormatBody(1, 2, 3999, 4, 16)).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"RateAboveRange", TRiffImage().Chunk("fmt ", FormatBody(1, 2, 192001, 4, 16)).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"RateAbsurd", TRiffImage().Chunk("fmt ", FormatBody(1, 2, 0xFFFFFFFF, 4, 16)).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"BlockAlignZero", TRiffImage().Chunk("fmt ", FormatBody(1, 2, 44100, 0, 16)).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"BlockAlignLargerThanData",
       TRiffImage().Chunk("fmt ", FormatBody(1, 2, 44100, 60000, 16)).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"ImaAdpcmBlockCutShort", TRiffImage().Chunk("fmt ", ima).Chunk("data", std::vector<uint8_t>(20, 0x11)).Bytes(),
       WaveCannotConvert, 0},
      {"ImaAdpcmFmtWithoutExtra", TRiffImage().Chunk("fmt ", FormatBody(0x11, 1, 44100, 36, 4)).Chunk("data", std::vector<uint8_t>(72, 0)).Bytes(),
       WaveCannotConvert, 0},
      {"MsAdpcmWithoutCoefficients",
       TRiffImage().Chunk("fmt ", msAdpcmNoCoefficients).Chunk("data", std::vector<uint8_t>(128, 0)).Bytes(),
       WaveCannotConvert, 0},
      {"ExtensibleFmtTooShort", TRiffImage().Chunk("fmt ", extensibleTooShort).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"UnknownFormatTag", TRiffImage().Chunk("fmt ", FormatBody(0x7777, 2, 44100, 4, 16)).Chunk("data", kFourFrames).Bytes(),
       WaveCannotConvert, 0},
      {"EmptyDataChunk", TRiffImage().Chunk("fmt ", kPcmFormat).Chunk("data", {}).Bytes(), WaveOk, 0},
      {"DataBeforeFmt", TRiffImage().Chunk("data", kFourFrames).Chunk("fmt ", kPcmFormat).Bytes(), WaveNotWave, 0},
      {"NoDataChunk", TRiffImage().Chunk("fmt ", kPcmFormat).Bytes(), WaveNotWave, 0},
      {"NotRiff", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, WaveNotWave, 0},
      {"NotWave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, WaveNotWave, 0},
      {"ShorterThanHeader", {'R', 'I', 'F', 'F', 4, 0}, WaveNotWave, 0},
      // A chunk of odd size is followed by a pad byte.
      {"OddChunkBeforeFmt", TRiffImage().Chunk("junk", {1, 2, 3}).Chunk("fmt ", kPcmFormat).Chunk("data", kFourFrames).Bytes(),
       WaveOk, 4},
      // Only the first fmt and the first data chunk count.
      {"SecondDataIgnored",
       TRiffImage().Chunk("fmt ", kPcmFormat).Chunk("data", kFourFrames).Chunk("fmt ", FormatBody(1, 1, 8000, 2, 16)).Chunk("data", std::vector<uint8_t>(64, 0)).Bytes(),
       WaveOk, 4},
      // Cut to whole frames: a trailing half frame is dropped.
      {"PartialLastFrame", TRiffImage().Chunk("fmt ", kPcmFormat).Chunk("data", Pcm16Body({1, 2, 3, 4, 5})).Bytes(), WaveOk, 2},
  };
}

TEST(DamagedWave, GivesNoSampleAndReadsNothingOutsideTheFile) {
  for (const auto& tc : DamageCases()) {
    SCOPED_TRACE(tc.name);
    // An exact-size copy, so that the address sanitizer sees any read past the end.
    std::vector<uint8_t> exact(tc.file);
    exact.shrink_to_fit();
    TSampleData sample;
    EXPECT_EQ(ReadWaveImage(exact.data(), exact.size(), sample), tc.result);
    // Failing cases must leave zero frames and no data.
    EXPECT_EQ(sample.frames, tc.frames);
    EXPECT_EQ(sample.data.size(), static_cast<size_t>(tc.frames) * 2);
  }
}

TEST(DamagedWave, ValidFileKeepsItsSamples) {
  const auto file = TRiffImage().Chunk("fmt ", kPcmFormat).Chunk("data", kFourFrames).Bytes();
  TSampleData sample;
  ASSERT_EQ(ReadWaveImage(file.data(), file.size(), sample), WaveOk);
  EXPECT_EQ(sample.data, (std::vector<int16_t>{100, -100, 200, -200, 300, -300, 400, -400}));
}

TEST(DamagedWave, FailedConversionLeavesTheTargetEmpty) {
  TSampleData sample;
  sample.data.assign(8, 7);
  // Filled beforehand, to show that a failed conversion clears it.
  sample.frames = sample.playLength = 4;
  const auto file = TRiffImage().Chunk("fmt ", FormatBody(1, 0, 44100, 4, 16)).Chunk("data", kFourFrames).Bytes();
  EXPECT_EQ(ReadWaveImage(file.data(), file.size(), sample), WaveCannotConvert);
  EXPECT_TRUE(sample.Empty());
  EXPECT_TRUE(sample.data.empty());
}

TEST(DamagedWave, CompressedDataThatWouldExpandPastTheLimitIsRefused) {
  // Mu-law at 4000 Hz grows eleven times in frames: 2.4 MB of it would play for more than ten minutes.
  const std::vector<uint8_t> format = FormatBody(7, 1, 4000, 1, 8);
  // Tag 7 with 1-byte blocks is one byte per mono frame, and 44100 / 4000 is 11.025. These bytes
  // would therefore grow well past kMaxSampleFrames once converted, and the conversion must refuse
  // them with ConvertBadSize.
  std::vector<uint8_t> data(static_cast<size_t>(kMaxSampleFrames / 11 + 4096), 0xFF);
  TSampleData sample;
  EXPECT_EQ(ConvertToOutputFormat(data.data(), data.size(), sample, format.data(), static_cast<uint32_t>(format.size())),
            ConvertBadSize);
  EXPECT_TRUE(sample.Empty());
}

TEST(ReadWaveFile, ReportsFilesItCannotOpenOrRead) {
  TTempDir dir;
  TSampleData sample;
  EXPECT_EQ(ReadWaveFile(dir / "missing.wav", sample), WaveCannotOpen);
  // A directory cannot be opened as a sample file either.
  EXPECT_EQ(ReadWaveFile(dir.Path(), sample), WaveCannotOpen);
  const std::string fifo = dir / "fifo.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadWaveFile(fifo, sample), WaveCannotOpen) << "a FIFO must neither hang nor be read";
  WriteBytes(dir / "empty.wav", {});
  // An empty file opens but gives nothing to read, a different result from a file that is not WAV.
  EXPECT_EQ(ReadWaveFile(dir / "empty.wav", sample), WaveCannotRead);
  WriteBytes(dir / "text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
  // Thirteen bytes, more than a RIFF header needs, but not RIFF.
  EXPECT_EQ(ReadWaveFile(dir / "text.wav", sample), WaveNotWave);
}

}  // namespace

namespace {

TEST(ReadWaveFile, FmtChunkClaimingFourGigabytesIsRefusedAtOnce) {
  // 100 bytes whose fmt chunk says it holds 4 GiB: nothing is allocated for it.
  auto bytes = TRiffImage().Chunk("fmt ", kPcmFormat, 0xFFFFFFF0).Chunk("data", kFourFrames).Bytes();
  // Keeps only 100 bytes, so the fmt size points far past the end of the file.
  bytes.resize(100, 0);
  TTempDir dir;
  WriteBytes(dir / "huge-fmt.wav", bytes);
  TSampleData sample;
  EXPECT_EQ(ReadWaveFile(dir / "huge-fmt.wav", sample), WaveNotWave);
  EXPECT_TRUE(sample.data.empty());
}

TEST(ReadWaveFile, FileThatShrinksWhileItIsReadEndsSooner) {
  TTempDir dir;
  const std::string path = dir / "shrinking.wav";
  ASSERT_TRUE(WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, SineFrames(44100, 2, 44100, kHz, kLevel)));
  // The source stays open while the file is cut beneath it.
  const TFileSource file(path);
  ASSERT_TRUE(file.IsOpen());
  // Cut the file under the open reader, halfway through its data (a mapping of it would
  // take the program down with SIGBUS here).
  std::filesystem::resize_file(path, file.Size() / 2);
  TSampleData sample;
  // Reading stops where the shortened file ends and still succeeds.
  EXPECT_EQ(ReadWaveSource(file, sample), WaveOk);
  EXPECT_GT(sample.frames, 0);
  // Fewer frames than the 44100 written, at most about half of them after the cut.
  EXPECT_LT(sample.frames, 44100 / 2 + 1);
  EXPECT_EQ(sample.data.size(), static_cast<size_t>(sample.frames) * 2);
}

}  // namespace

namespace {

// An empty read may come with no buffer at all (an empty vector's data()).
TEST(MemorySource, ReadsWithinItsBytesAndEmptyReadsTouchNothing) {
  const uint8_t bytes[] = {1, 2, 3};
  // A source over three bytes; ReadAt(offset, buffer, size) returns how many bytes it copied.
  const TMemorySource source(bytes, sizeof bytes);
  uint8_t out[4] = {};
  // From offset 1 only two of the four bytes asked for exist.
  EXPECT_EQ(source.ReadAt(1, out, 4), 2u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  // At the end nothing is copied.
  EXPECT_EQ(source.ReadAt(3, out, 4), 0u);
  EXPECT_EQ(source.ReadAt(0, nullptr, 0), 0u);
}

}  // namespace
