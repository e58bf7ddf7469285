// The voice mixer, sample for sample.
#include "dsp/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/Playlist.h"
#include "model/SongModel.h"

namespace {

// A sample of `frames` frames, every frame (left, right).
TSampleData Constant(int64_t frames, int16_t left, int16_t right) {
  TSampleData s;
  s.frames = s.playLength = frames;
  for (int64_t i = 0; i < frames; ++i) {
    s.data.push_back(left);
    s.data.push_back(right);
  }
  return s;
}

// A song of four channels, its playlist and the mixer; no transport, so pattern 1 plays
// over and over.
struct MixerFixture : ::testing::Test {
  TSong song;
  TPlaylist playlist{song};
  TMixer mixer{song, playlist};
  std::vector<int16_t> out;

  void SetUp() override {
    for (int c = 0; c < kMinChannels; ++c) song.AddChannel();
    song.StoreTempo(120);  // 5512 frames per step
    mixer.SetMixBufferLength(576);
  }
  // Renders `frames` frames (whole blocks) from the current state into `out`.
  void Render(int64_t frames) {
    out.clear();
    std::vector<int16_t> block(static_cast<size_t>(mixer.MixBlock()) * 2);
    for (int64_t done = 0; done < frames; done += mixer.MixBlock()) {
      mixer.RenderAhead();
      mixer.MixOut(mixer.Accumulator(), block.data(), 0, mixer.MixBlock() * 4);
      out.insert(out.end(), block.begin(), block.end());
    }
  }
  // Frames (from 0) where the left side is not silent and the one before it is.
  std::vector<int64_t> Onsets() const {
    std::vector<int64_t> at;
    for (size_t f = 0; f < out.size() / 2; ++f)
      if (out[2 * f] != 0 && (f == 0 || out[2 * f - 2] == 0)) at.push_back(static_cast<int64_t>(f));
    return at;
  }
  void Play() {
    mixer.StartSequence(false);
    mixer.Clock().patterns.Assign({1});
    mixer.Clock().currentPattern = 1;
  }
};

TEST(MixerArithmetic, ClippingAfterTheShift) {
  struct Case { int64_t acc; int16_t expected; } cases[] = {
      {0x3FFFFF, 32767}, {0x400000, 32767}, {-0x400000, -32768}, {-0x400001, -32768},
      {127, 0}, {128, 1}, {-1, -1}, {-128, -1}, {-129, -2}};
  for (const auto& c : cases) EXPECT_EQ(ClipShift7(c.acc), c.expected) << std::hex << c.acc;
}

TEST(MixerArithmetic, ConvertingABlockIsClipShift7OnEverySideAndWideKeepsTheFraction) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), near(-0x500000, 0x500000);
  std::vector<TMixFrame> run(301);
  for (size_t i = 0; i < run.size(); ++i) run[i] = {i % 2 ? any(random) : near(random), i % 3 ? near(random) : any(random)};
  run[0] = {INT32_MIN, INT32_MIN};
  run[1] = {INT32_MAX, INT32_MAX};
  run[2] = {-129, -128};
  for (bool surround : {false, true}) {
    std::vector<int16_t> out(run.size() * 2);
    std::vector<int32_t> wide(run.size() * 2);
    ConvertAccumulator(run.data(), out.data(), static_cast<int>(run.size()), surround);
    WidenAccumulator(run.data(), wide.data(), static_cast<int>(run.size()), surround);
    for (size_t i = 0; i < run.size(); ++i) {
      ASSERT_EQ(out[2 * i], ClipShift7(run[i].left)) << i;
      ASSERT_EQ(out[2 * i + 1], ClipShift7(surround ? -static_cast<int64_t>(run[i].right) : run[i].right))
          << i << " surround " << surround;
      // The wide frames hold the same 16 bits on top and the accumulator's 7 fraction bits below.
      for (int side = 0; side < 2; ++side) {
        const size_t v = 2 * i + static_cast<size_t>(side);
        ASSERT_EQ(wide[v] >> 16, out[v]) << i;
        const int64_t x = side == 0 ? run[i].left : surround ? -static_cast<int64_t>(run[i].right) : run[i].right;
        if (x >= -0x400000 && x < 0x400000) {
          ASSERT_EQ(wide[v], x * 512) << i;
        }
        ASSERT_EQ(wide[v] & 511, 0) << i;
      }
    }
  }
}

TEST(MixerArithmetic, PitchedLengthHalvesAndDoubles) {
  EXPECT_EQ(PitchedLength(1001, 0), 1001);
  EXPECT_EQ(PitchedLength(1001, 1200), 500);
  EXPECT_EQ(PitchedLength(1001, -1200), 2002);
  EXPECT_EQ(PitchedLength(44100, 100), static_cast<int64_t>(44100 / std::pow(2.0L, 100.0L / 1200)));
}

TEST(MixerArithmetic, ResampleHoldFollowsItsErrorTerm) {
  // Three source frames stretched over five: worked through by hand from the rule.
  const uint32_t source[3] = {10, 11, 12};
  uint32_t out[5];
  ResampleHold(source, out, 3, 5, 0, 5);
  EXPECT_EQ(std::vector<uint32_t>(out, out + 5), (std::vector<uint32_t>{10, 10, 10, 10, 11}));
  // Re-derived at offset 3: q = 9 div 5 = 1, e = 2 x (4 - 5) = -2.
  ResampleHold(source, out, 3, 2, 3, 5);
  EXPECT_EQ(std::vector<uint32_t>(out, out + 2), (std::vector<uint32_t>{11, 12}));
  // Shrinking: five source frames into three (e = -6, +5 per frame, -3 per step on).
  const uint32_t five[5] = {0, 1, 2, 3, 4};
  ResampleHold(five, out, 5, 3, 0, 3);
  EXPECT_EQ(std::vector<uint32_t>(out, out + 3), (std::vector<uint32_t>{0, 0, 2}));
}

TEST(MixerArithmetic, IntegerPathMatchesItsReferenceAtEveryLengthAndGain) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> source(2 * 300);
  for (auto& v : source) v = static_cast<int16_t>(sample(random));
  source[0] = -32768;
  source[1] = 32767;
  const int32_t gains[] = {0, 1, 65535, 65536, 65537, 128 * 65536, 128 * 0x100000 - 1, 123456789};
  for (int32_t gl : gains)
    for (int32_t gr : {gains[2], gains[6]})
      for (int offset : {0, 1, 3})
        for (int count : {0, 1, 7, 8, 33, 255})
          for (bool avx2 : {false, true}) {
          std::vector<TMixFrame> fast(300, TMixFrame{5, -5}), plain(300, TMixFrame{5, -5});
          MixIntegerPath(source.data() + 2 * offset, fast.data() + offset, count, gl, gr, avx2);
          MixIntegerPathReference(source.data() + 2 * offset, plain.data() + offset, count, gl, gr);
          for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(fast[i].left == plain[i].left && fast[i].right == plain[i].right)
                << "gain " << gl << "/" << gr << " offset " << offset << " count " << count << " frame " << i;
        }
}

// The filter recurrence written out plainly, one side after the other.
void FilterReference(const int16_t* source, TMixFrame* acc, int count, int32_t gl, int32_t gr, float cutoff,
                     float resonance, TFilterState& s) {
  const double c = cutoff, r = resonance, aL = gl / 65536.0, aR = gr / 65536.0;
  for (int i = 0; i < count; ++i) {
    s.leftVelocity += c * (source[2 * i] - s.leftPosition);
    s.leftPosition += s.leftVelocity;
    acc[i].left = static_cast<int32_t>(std::nearbyint(s.leftPosition * aL + acc[i].left));
    s.leftVelocity *= r;
    s.rightVelocity += c * (source[2 * i + 1] - s.rightPosition);
    s.rightPosition += s.rightVelocity;
    acc[i].right = static_cast<int32_t>(std::nearbyint(s.rightPosition * aR + acc[i].right));
    s.rightVelocity *= r;
  }
  s.leftPosition = std::nearbyint(s.leftPosition);
  s.rightPosition = std::nearbyint(s.rightPosition);
}

TEST(MixerArithmetic, FilterPathMatchesThePlainRecurrence) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> sample(-32768, 32767), start(-3000, 3000);
  std::vector<int16_t> source(2 * 500);
  for (auto& v : source) v = static_cast<int16_t>(sample(random));
  struct Case { float c, r; int32_t gl, gr; } cases[] = {
      {1.0f, 0.5f, 128 * 51603, 128 * 30000}, {0.05f, 0.99f, 128 * 65536, 0}, {0.7f, 0.0f, 1, 128 * 0x100000},
      {0.0001f, 1.0f, 128 * 1000, 128 * 1000}};
  for (const auto& c : cases) {
    TFilterState fast{static_cast<double>(start(random)), -7.0, 12.25, 0.5}, plain = fast;
    std::vector<TMixFrame> a(500, TMixFrame{100, -100}), b = a;
    for (int block = 0; block < 3; ++block) {  // state carried from block to block
      MixFilterPath(source.data(), a.data(), 500, c.gl, c.gr, c.c, c.r, fast);
      FilterReference(source.data(), b.data(), 500, c.gl, c.gr, c.c, c.r, plain);
    }
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(a[i].left == b[i].left && a[i].right == b[i].right) << "frame " << i;
    EXPECT_EQ(fast.leftPosition, plain.leftPosition);
    EXPECT_EQ(fast.rightVelocity, plain.rightVelocity);
  }
}

TEST_F(MixerFixture, IntegerPathIsFloorOfSampleTimesGain) {
  song.Channel(0).sample = Constant(3000, 1000, -1000);
  song.Channel(0).pan = 0;                 // hard left: left gain = volume, right gain 0
  song.SetLane(0, 1, LanePan, 0, 0);       // pan = 0 + 0 - 64 clamps to 0
  song.SetStep(0, 1, 0, 1);
  Play();
  Render(576);
  // volume = 100 x 100 x 65536 / 12700 = 51603; GL = 128 x 51603 = 6605184;
  // floor(1000 x 6605184 / 65536) = 100787; >> 7 = 787.
  EXPECT_EQ(out[0], 787);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2 * 575], 787);
  song.SetMainVolume(64);  // GL = 64 x 51603: floor(1000 x 3302592 / 65536) = 50393 >> 7 = 393
  Render(576);
  EXPECT_EQ(out[0], 393);
}

TEST_F(MixerFixture, SwingDelaysOddStepsByHalfAStep) {
  song.Channel(0).sample = Constant(1, 10000, 10000);
  for (int s = 0; s < 4; ++s) song.SetStep(0, 1, s, 1);
  song.SetShuffle(128);
  Play();
  Render(4 * 5512);
  EXPECT_EQ(Onsets(), (std::vector<int64_t>{0, 5512 + 2756, 2 * 5512, 3 * 5512 + 2756}));
}

TEST_F(MixerFixture, FirstEchoComesThreeStepsLater) {
  TChannel& ch = song.Channel(0);
  ch.sample = Constant(10, 20000, 20000);
  ch.delayFeedback = 64;  // 128 keeps the volume; 64 halves it per echo
  ch.echoes = 2;
  song.SetStep(0, 1, 0, 1);
  Play();
  Render(40000);
  EXPECT_EQ(Onsets(), (std::vector<int64_t>{0, 16536, 2 * 16536}));
  EXPECT_GT(out[0], out[2 * 16536]) << "each echo is half as loud";
  EXPECT_NEAR(out[2 * 16536] * 2.0, out[0], 2.0);
}

TEST_F(MixerFixture, ShuffledEchoesFollowTheSwing) {
  TChannel& ch = song.Channel(0);
  ch.sample = Constant(10, 20000, 20000);
  ch.delayFeedback = 128;
  ch.echoes = 2;
  ch.delayTime = 16;  // one step
  ch.delayFollowsShuffle = true;
  song.SetStep(0, 1, 0, 1);
  song.SetShuffle(128);
  Play();
  Render(3 * 5512 + 576);
  // Echo 1 lands on an odd step and is swung; echo 2 on an even one.
  EXPECT_EQ(Onsets(), (std::vector<int64_t>{0, 5512 + 2756, 2 * 5512}));
}

TEST_F(MixerFixture, MixOf127GivesEverythingToTheTarget) {
  song.Channel(0).sample = Constant(100, 1000, 1000);
  song.Channel(1).sample = Constant(100, 3000, 3000);
  song.Channel(0).mixTarget = 1;
  song.SetStep(0, 1, 0, 1);
  song.SetLane(0, 1, LaneMix, 0, 127);
  Play();
  Render(576);
  ASSERT_EQ(mixer.VoiceCount(), 0);
  EXPECT_GT(out[0], 0);
  // Only channel 1's sample sounded, at full velocity: same as channel 1 alone.
  int32_t l, r;
  PanGains(64, 100 * 100 * 65536 / 12700, l, r);
  EXPECT_EQ(out[0], ClipShift7((int64_t{3000} * (128 * l)) >> 16));
}

TEST_F(MixerFixture, PitchChangesTheLengthButStretchIgnoresIt) {
  song.Channel(0).sample = Constant(5001, 100, 100);
  song.SetStep(0, 1, 0, 1);
  struct Case { int mainPitch; int pitchLane; int noteLane; int stretch; int64_t expected; } cases[] = {
      {0, 120, 60, 0, 5001}, {1200, 120, 60, 0, 2500}, {-1200, 120, 60, 0, 10002},
      {0, 240, 60, 0, 2500}, {0, 120, 48, 0, 10002}, {1200, 240, 72, 4, 4 * 5512}};
  for (const auto& c : cases) {
    song.SetMainPitch(c.mainPitch);
    song.SetLane(0, 1, LanePitch, 0, c.pitchLane);
    song.SetLane(0, 1, LaneNote, 0, c.noteLane);
    song.Channel(0).stretch = c.stretch;
    song.Channel(0).delayPitch = 130;  // echoes off: ignored anyway
    Play();
    mixer.RenderAhead();
    ASSERT_EQ(mixer.VoiceCount(), 1);
    EXPECT_EQ(mixer.Voice(0).fullLength, c.expected) << c.mainPitch << " " << c.pitchLane << " " << c.noteLane;
    mixer.ClearAccumulator();
  }
}

TEST_F(MixerFixture, CutKeys) {
  TSampleData s = Constant(10000, 100, 100);
  {
    TSongLock lock(song.Lock());
    mixer.StartVoice(s, 100, 65536, 1, 0, 10000, 0, 3 * 512, 64);   // cut by group 3
    mixer.StartVoice(s, 100, 65536, 1, 0, 10000, 3 * 512, 0, 64);   // same frame: no cut
    EXPECT_EQ(mixer.Voice(0).length, 10000);
    mixer.StartVoice(s, 400, 65536, 1, 0, 10000, 3 * 512, 0, 64);   // later: cuts at its start
    EXPECT_EQ(mixer.Voice(0).length, 300);
    // Echo 1 of a trigger cuts only echo 1 of earlier ones.
    mixer.StartVoice(s, 500, 65536, 1, 0, 10000, 0, 3 * 512 + 1, 64);
    mixer.StartVoice(s, 500, 65536, 1, 0, 10000, 0, 3 * 512 + 2, 64);
    mixer.StartVoice(s, 900, 65536, 1, 0, 10000, 3 * 512 + 1, 0, 64);
    EXPECT_EQ(mixer.Voice(3).length, 400);
    EXPECT_EQ(mixer.Voice(4).length, 10000);
    // Previews cut previews, nothing else.
    mixer.StartVoice(s, 1000, 65536, 1, 0, 10000, -1, -1, 64);
    mixer.StartVoice(s, 1200, 65536, 1, 0, 10000, -1, -1, 64);
    EXPECT_EQ(mixer.Voice(6).length, 200);
    EXPECT_EQ(mixer.Voice(4).length, 10000);
    // A voice that would only start after the cut never sounds.
    mixer.StartVoice(s, 5000, 65536, 1, 0, 10000, 0, 7 * 512, 64);
    mixer.StartVoice(s, 2000, 65536, 1, 0, 10000, 7 * 512, 0, 64);
    EXPECT_LE(mixer.Voice(8).length, 0);
  }
}

TEST_F(MixerFixture, VoicesOfNoLengthNeverSound) {
  TSampleData s = Constant(1000, 10000, 10000);
  {
    TSongLock lock(song.Lock());
    mixer.StartVoice(s, 0, 65536, 1, 0, 0, 0, 0, 64);
    mixer.StartVoice(s, 0, 65536, 1, 0, -5, 0, 0, 64);
  }
  Render(576);
  EXPECT_EQ(mixer.VoiceCount(), 0);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(MixerFixture, ResampledVoiceAcrossABlockBoundaryIsReDerivedPerBlock) {
  // Source frames 0..2 with values 1000, 2000, 3000 (left), played over 5 output frames,
  // starting 3 frames before the end of the first block.
  TSampleData s;
  s.frames = s.playLength = 3;
  s.data = {1000, 0, 2000, 0, 3000, 0};
  {
    TSongLock lock(song.Lock());
    mixer.StartVoice(s, 573, 65536 * 128 / 128, 1, 0, 5, 0, 0, 0);
  }
  Render(2 * 576);
  std::vector<int16_t> left;
  for (int f = 573; f < 578; ++f) left.push_back(out[2 * f]);
  // Block 1: offsets 0..2 from offset 0 -> frames 0, 0, 0. Block 2: offset 3 gives
  // q = 1, e = -2 -> frames 1, 2.
  const int16_t a = ClipShift7(1000LL * 128 * 65536 >> 16), b = ClipShift7(2000LL * 128 * 65536 >> 16),
                c = ClipShift7(3000LL * 128 * 65536 >> 16);
  EXPECT_EQ(left, (std::vector<int16_t>{a, a, a, b, c}));
}

TEST_F(MixerFixture, SurroundInvertsTheRightSide) {
  song.Channel(0).sample = Constant(600, 5000, 5000);
  song.SetStep(0, 1, 0, 1);
  Play();
  Render(576);
  const int16_t right = out[1];
  int32_t gl, gr;
  PanGains(64, 51603, gl, gr);
  const int32_t acc = static_cast<int32_t>((5000LL * 128 * gr) >> 16);
  ASSERT_EQ(right, ClipShift7(acc));
  mixer.SetSurround(true);
  Play();
  Render(576);
  EXPECT_EQ(out[1], ClipShift7(-static_cast<int64_t>(acc))) << "the right side is inverted before the shift";
  EXPECT_LT(out[1], 0);
}

TEST_F(MixerFixture, FilterLanesTakeTheFilterPath) {
  song.Channel(0).sample = Constant(4000, 10000, 10000);
  song.SetStep(0, 1, 0, 1);
  song.SetLane(0, 1, LaneCutoff, 0, 100);
  Play();
  Render(576);
  ASSERT_EQ(mixer.VoiceCount(), 1);
  const float c = static_cast<float>(1 - std::cos((128 - 100) * M_PI / 256));
  EXPECT_FLOAT_EQ(mixer.Voice(0).cutoff, c);
  // The first output frame: velocity = c x 10000, position = velocity.
  int32_t gl, gr;
  PanGains(64, 51603, gl, gr);
  const double position = static_cast<double>(c) * 10000;
  EXPECT_EQ(out[0], ClipShift7(static_cast<int32_t>(std::nearbyint(position * (128.0 * gl / 65536)))));
  EXPECT_LT(out[0], out[2 * 50]) << "the low-pass rises towards the input";
}

// Filtered voices run side by side ahead of their turn, yet each is added at its turn in
// the mixing order, between the plain ones, so every sum rounds as if it were mixed alone.
TEST_F(MixerFixture, FilteredVoicesAreAddedInTurnWithThePlainOnes) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> value(-30000, 30000);
  TSampleData sample = Constant(3000, 0, 0);
  for (auto& v : sample.data) v = static_cast<int16_t>(value(random));
  std::vector<TVoice> voices;
  {
    TSongLock lock(song.Lock());
    song.SetMainVolume(128);
    for (int v = 0; v < 20; ++v) {  // every third plain; some resampled
      const bool filtered = v % 3 != 0;
      const int64_t length = v % 7 == 2 ? PitchedLength(sample.playLength, 250) : sample.playLength;
      if (v % 3 == 2) {
        // Follows its input all but exactly, at half gain on the left only: every odd
        // sample is a tie, which rounds to even, so the sum depends on what came before.
        mixer.StartVoice(sample, (v * 37) % 300, 256, 1.0f, 1e-30f, length, 0, 0, 0);
        continue;
      }
      mixer.StartVoice(sample, (v * 37) % 300, 30000 + 1000 * v, filtered ? 0.05f + 0.04f * v : 1.0f,
                       filtered ? 0.3f : 0.0f, length, 0, v == 7 ? 9 : 0, v * 6);
    }
    mixer.CutVoices(1, 9);  // voice 7 (filtered) now ends before it starts: the last takes its place
    for (int v = 0; v < 20; ++v) voices.push_back(mixer.Voice(v));
  }
  std::vector<int> order{0, 1, 2, 3, 4, 5, 6, 7, 19};
  for (int v = 8; v < 19; ++v) order.push_back(v);
  const int block = mixer.MixBlock();
  for (int64_t position = 0; position < 2 * block; position += block) {
    std::vector<TMixFrame> expected(static_cast<size_t>(block), TMixFrame{0, 0});
    std::vector<uint32_t> resampled(static_cast<size_t>(block));
    for (int i : order) {
      TVoice& v = voices[static_cast<size_t>(i)];
      const int64_t n = std::max<int64_t>(0, position - v.start), first = std::max<int64_t>(0, v.start - position);
      if (v.length <= n) continue;
      const int count = static_cast<int>(std::min(v.length - n, block - first));
      const int16_t* source = sample.data.data() + 2 * n;
      if (v.fullLength != sample.playLength) {
        ResampleHold(reinterpret_cast<const uint32_t*>(sample.data.data()), resampled.data(), sample.playLength,
                     count, n, v.fullLength);
        source = reinterpret_cast<const int16_t*>(resampled.data());
      }
      const int32_t gl = song.MainVolume() * v.leftGain, gr = song.MainVolume() * v.rightGain;
      if (v.Filtered())
        MixFilterPath(source, expected.data() + first, count, gl, gr, v.cutoff, v.resonance, v.filter);
      else
        MixIntegerPathReference(source, expected.data() + first, count, gl, gr);
    }
    mixer.RenderAhead();
    for (int f = 0; f < block; ++f)
      ASSERT_TRUE(mixer.Accumulator()[f].left == expected[static_cast<size_t>(f)].left &&
                  mixer.Accumulator()[f].right == expected[static_cast<size_t>(f)].right)
          << "block at " << position << ", frame " << f;
    mixer.ClearAccumulator();
  }
  EXPECT_EQ(mixer.VoiceCount(), 19);
}

TEST_F(MixerFixture, WithTheVisualOffNoPeaksAreTaken) {
  song.Channel(0).sample = Constant(600, 5000, 5000);
  song.SetStep(0, 1, 0, 1);
  Play();
  Render(576);
  EXPECT_EQ(mixer.leftPeak.load(), 0);
  EXPECT_FALSE(mixer.ScopeBlockReady());
  mixer.SetVisual(true);
  Play();
  Render(576);
  EXPECT_EQ(mixer.leftPeak.load(), out[0]);
  ASSERT_TRUE(mixer.ScopeBlockReady());
  EXPECT_EQ(mixer.ScopeBlock().data[0], out[0]);
}

TEST_F(MixerFixture, EndSongPositionStopsTheClockAtTheEndOfAPattern) {
  song.Channel(0).sample = Constant(1, 10000, 10000);
  song.SetStep(0, 1, 0, 1);
  Play();
  mixer.Clock().endSongPosition = 0;
  mixer.Clock().songPosition = 0;
  Render(3 * 16 * 5512);
  EXPECT_EQ(Onsets(), std::vector<int64_t>{0});
  EXPECT_FALSE(mixer.Clock().playing);
}

}  // namespace
