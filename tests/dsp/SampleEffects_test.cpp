/*
 * Tests the chain of sample effects that ProcessSampleEffects applies to a stereo sample, first
 * one effect at a time and then in combination. Each test builds a TSampleData from separate left
 * and right values, sets fields of a TSampleEffects and reads each side back with Side, so the
 * expected numbers trace the fixed-point arithmetic step by step. The tests also pin down the
 * order of the chain: the stereo delay runs before reverse, feedback reads the stored output, the
 * fade follows the per-frame effects, and the stereo swap runs last. Play length and settings
 * clamping are checked on the result.
 */
#include "dsp/SampleEffects.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/WaveFixtures.h"

namespace {

using Values = std::vector<int16_t>;

// The sample is taken by value, so each call works on its own copy. The mutex is fresh and held by
// no one, so the call never waits for it.
TSampleData Process(TSampleData sample, const TSampleEffects& fx) {
  TSongMutex lock;
  ProcessSampleEffects(sample, fx, lock);
  return sample;
}

// The amplitude is 16384, so sine[30] is exactly half of it, 8192. Entries are rounded rather than
// truncated, as the 1 and 91 degree entries show.
TEST(SineTable, HoldsRoundedSinesOfWholeDegrees) {
  const auto& sine = SineTable();
  EXPECT_EQ(sine[0], 0);
  EXPECT_EQ(sine[1], 286);  // 285.94
  EXPECT_EQ(sine[30], 8192);
  EXPECT_EQ(sine[90], 16384);
  EXPECT_EQ(sine[91], 16382);  // 16381.50
  EXPECT_EQ(sine[180], 0);
  EXPECT_EQ(sine[270], -16384);
  EXPECT_EQ(sine[359], -286);
}

TEST(StereoDelay, AboveTheMiddleDelaysTheLeftSide) {
  TSampleEffects fx;
  // 2100 is 52 above the middle value 2048, so the left side starts 52 frames later. The sample
  // grows from 4 to 4 + 52 = 56 frames, and the right side is zero-padded to the same length.
  fx.stereoDelay = 2100;
  const auto out = Process(StereoSample({1, 2, 3, 4}, {5, 6, 7, 8}), fx);
  ASSERT_EQ(out.frames, 56);
  Values left(52, 0), right = {5, 6, 7, 8};
  left.insert(left.end(), {1, 2, 3, 4});
  right.resize(56, 0);
  EXPECT_EQ(Side(out, 0), left);
  EXPECT_EQ(Side(out, 1), right);
  EXPECT_EQ(out.playLength, 56);
}

TEST(StereoDelay, BelowTheMiddleDelaysTheRightSide) {
  TSampleEffects fx;
  // 1996 is 52 below 2048, so this time the right side is the one shifted by 52 frames.
  fx.stereoDelay = 1996;
  const auto out = Process(StereoSample({1, 2, 3, 4}, {5, 6, 7, 8}), fx);
  ASSERT_EQ(out.frames, 56);
  Values left = {1, 2, 3, 4}, right(52, 0);
  left.resize(56, 0);
  right.insert(right.end(), {5, 6, 7, 8});
  EXPECT_EQ(Side(out, 0), left);
  EXPECT_EQ(Side(out, 1), right);
}

TEST(Reverse, ReversesWholeFramesAfterTheStereoDelay) {
  TSampleEffects fx;
  fx.reverse = true;
  // 2049 first delays the left side by one frame, giving left {0, 1, 2, 3} and right {4, 5, 6, 0}.
  // Reversing whole frames of that result yields the expected values, which only works if the
  // delay runs before the reverse.
  fx.stereoDelay = 2049;
  const auto out = Process(StereoSample({1, 2, 3}, {4, 5, 6}), fx);
  EXPECT_EQ(Side(out, 0), (Values{3, 2, 1, 0}));
  EXPECT_EQ(Side(out, 1), (Values{0, 6, 5, 4}));
}

TEST(Reverse, SwapsTheBufferUnderTheSongLock) {
  TSongMutex lock;
  // While the test holds the lock, the worker cannot swap the buffer. The 20 ms sleep gives the
  // worker time to reach the lock, and the snapshot taken then must still be the interleaved
  // original {1, 3, 2, 4}.
  lock.lock();  // held elsewhere: the reverse must wait for it
  TSampleData sample = StereoSample({1, 2}, {3, 4});
  TSampleEffects fx;
  fx.reverse = true;
  std::thread worker([&] { ProcessSampleEffects(sample, fx, lock); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const Values before = sample.data;
  lock.unlock();
  worker.join();
  EXPECT_EQ(before, (Values{1, 3, 2, 4}));
  EXPECT_EQ(sample.data, (Values{2, 4, 1, 3}));
}

TEST(FirstEffect, FeedsThePreviousOutputBack) {
  struct {
    int feedback;
    Values left;
  } const cases[] = {
      {0, {1000, -750, 562}},   // feedback -96/128
      {128, {1000, 0, 0}},      // neutral
      {256, {1000, 750, 562}},  // feedback +96/128
  };
  // Each 128 away from the neutral value 128 adds 96/128 of the previous output. Traced at
  // feedback 0: 0 + 1000 × -0.75 = -750, then -750 × -0.75 = 562.5, which is truncated to 562.
  for (const auto& c : cases) {
    TSampleEffects fx;
    fx.feedback = c.feedback;
    const auto out = Process(StereoSample({1000, 0, 0}, {1000, 0, 0}), fx);
    EXPECT_EQ(Side(out, 0), c.left) << "first effect " << c.feedback;
    EXPECT_EQ(Side(out, 1), c.left) << "first effect " << c.feedback;
  }
}

TEST(Filter, CutoffAtTheTopMovesOneThousandTwentyFourthEachFrame) {
  // Cutoff 1020: k1 = 1024 - trunc(cos(4 pi / 2048) x 1024) = 1; resonance 0: k2 = 0.
  TSampleEffects fx;
  // Resonance 0 gives k2 = 0, which clears the velocity every frame, so each frame moves by (x -
  // y) / 1024 truncated. The steps are 10000 / 1024 = 9, then 9991 / 1024 = 9, then 9982 / 1024 =
  // 9, giving 9, 18, 27. The right side mirrors this, because truncation goes toward zero.
  fx.cutoff = 1020;
  const auto out = Process(StereoSample({10000, 10000, 10000}, {-10000, -10000, -10000}), fx);
  EXPECT_EQ(Side(out, 0), (Values{9, 18, 27}));
  EXPECT_EQ(Side(out, 1), (Values{-9, -18, -27}));
}

TEST(Filter, ResonanceKeepsTheVelocity) {
  // Cutoff 512: k1 = 1024 - trunc(cos(pi/4) x 1024) = 1024 - 724 = 300.
  // Resonance 512: k2 = 724. v = 0 + 1000 x 300 / 1024 = 292, y = 292, v = 292 x 724 / 1024 = 206;
  // v = 206 + (1000 - 292) x 300 / 1024 = 206 + 207 = 413, y = 705.
  TSampleEffects fx;
  fx.cutoff = 512;
  fx.resonance = 512;
  const auto out = Process(StereoSample({1000, 1000}, {0, 0}), fx);
  EXPECT_EQ(Side(out, 0), (Values{292, 705}));
}

TEST(Envelope, AttackAndDecayRampLinearly) {
  const Values flat = {1000, 1000, 1000, 1000, 1000};
  struct {
    int attack, decay;
    Values left;
    int64_t playLength;
  } const cases[] = {
      {256, 0, {0, 250, 500, 750, 1000}, 5},
      {0, 256, {1000, 750, 500, 250, 0}, 4},  // the silent last frame is not played
      {512, 0, {0, 0, 0, 500, 1000}, 5},      // steeper, and never below silence
  };
  // The ramps run over the last frame index, 4 here. Attack 256 scales frame i by i / 4. Attack
  // 512 doubles the slope toward the same end point, so frame 3 gets 1 - 2/4 = 0.5 and the earlier
  // frames fall below zero and are held at 0.
  for (const auto& c : cases) {
    TSampleEffects fx;
    fx.attack = c.attack;
    fx.decay = c.decay;
    const auto out = Process(StereoSample(flat, flat), fx);
    EXPECT_EQ(Side(out, 0), c.left) << c.attack << "/" << c.decay;
    EXPECT_EQ(Side(out, 1), c.left) << c.attack << "/" << c.decay;
    EXPECT_EQ(out.playLength, c.playLength);
  }
}

TEST(Preamp, AmplifiesAndClipsToSixteenBits) {
  TSampleEffects fx;
  fx.preamp = 16;  // x + x
  EXPECT_EQ(Side(Process(StereoSample({3000, -3000}, {1, 0}), fx), 0), (Values{6000, -6000}));
  // The gain is 1 + preamp / 16, so 256 multiplies by 17. That gives 3000 × 17 = 51000, clipped to
  // 32767; 1000 × 17 = 17000; and -1 × 17 = -17, which is kept exactly.
  fx.preamp = 256;  // x + 16 x
  const auto out = Process(StereoSample({3000, -3000, 1000}, {2000, -1, 0}), fx);
  EXPECT_EQ(Side(out, 0), (Values{32767, -32768, 17000}));
  EXPECT_EQ(Side(out, 1), (Values{32767, -17, 0}));
}

TEST(Tremolo, RightSideRunsAQuarterTurnAhead) {
  // Mix 128, rate 2: frames 0 and 1 read sine[0] on the left and sine[90] on the right,
  // frame 2 reads sine[1] = 286 and sine[91] = 16382.
  TSampleEffects fx;
  fx.tremoloDepth = 128;
  fx.tremoloRate = 0;
  const Values flat = {10000, 10000, 10000};
  const auto out = Process(StereoSample(flat, flat), fx);
  // (0 x 128 + 128 x 10000) / 256; (286 x 10000 / 16384 = 174) -> (174 x 128 + 1280000) / 256 = 5087
  EXPECT_EQ(Side(out, 0), (Values{5000, 5000, 5087}));
  // (10000 x 128 + 1280000) / 256; 16382 x 10000 / 16384 = 9998 -> (9998 x 128 + 1280000) / 256 = 9999
  EXPECT_EQ(Side(out, 1), (Values{10000, 10000, 9999}));
}

TEST(TimeWarp, BendsTheReadPositionBothWays) {
  const Values ramp = {0, 100, 200, 300, 400, 500, 600, 700, 800};
  struct {
    int timeWarp;
    Values left;
  } const cases[] = {
      // Below: j = round(arcsin(i/8 - 1) x 16 / pi) + 8 = 0, 3, 4, 5, 5, 6, 7, 7, 8.
      {0, {0, 300, 400, 500, 500, 600, 700, 700, 800}},
      {128, {0, 200, 300, 400, 400, 500, 600, 700, 800}},  // (i + j) / 2
      // Above: j = round(sin(i/8 x pi/2) x 8) = 0, 2, 3, 4, 6, 7, 7, 8, 8.
      {512, {0, 200, 300, 400, 600, 700, 700, 800, 800}},
      {384, {0, 100, 200, 300, 500, 600, 600, 700, 800}},  // (i + j) / 2
  };
  // Output frame i reads frame j of the nine-frame ramp. The in-between settings average the
  // straight read and the full bend, truncating the result. For example, at 128 frame 1 gives (1 +
  // 3) / 2 = 2, so it reads 200, and at 384 frame 4 gives (4 + 6) / 2 = 5, so it reads 500.
  for (const auto& c : cases) {
    TSampleEffects fx;
    fx.timeWarp = c.timeWarp;
    const auto out = Process(StereoSample(ramp, ramp), fx);
    EXPECT_EQ(Side(out, 0), c.left) << "time warp " << c.timeWarp;
    EXPECT_EQ(Side(out, 1), c.left) << "time warp " << c.timeWarp;
  }
}

TEST(FadeLeftToRight, MovesTheSoundAcross) {
  TSampleEffects fx;
  fx.fadeLeftToRight = true;
  const Values flat = {1000, 1000, 1000, 1000, 1000};
  const auto out = Process(StereoSample(flat, flat), fx);
  // Over the last index 4, the left gain is (4 - i) / 4 and the right gain is i / 4.
  EXPECT_EQ(Side(out, 0), (Values{1000, 750, 500, 250, 0}));
  EXPECT_EQ(Side(out, 1), (Values{0, 250, 500, 750, 1000}));
}

TEST(EffectOrder, FeedbackUsesTheStoredOutputAndFadeComesLast) {
  // Left: 1000 -> preamp 2000 -> fade x 1/1 = 2000; then 1000 -> 2000 + 2000 x 96/128 -> fade x 0/1.
  // Right: the first frame is faded to 0, so the second gets no feedback.
  TSampleEffects fx;
  fx.preamp = 16;
  fx.feedback = 256;
  fx.fadeLeftToRight = true;
  const auto out = Process(StereoSample({1000, 1000}, {1000, 1000}), fx);
  EXPECT_EQ(Side(out, 0), (Values{2000, 0}));
  EXPECT_EQ(Side(out, 1), (Values{0, 2000}));
}

TEST(ReverseStereo, SwapsTheSidesAfterEverythingElse) {
  TSampleEffects fx;
  fx.reverseStereo = true;
  fx.fadeLeftToRight = true;
  const auto out = Process(StereoSample({1000, 1000}, {1000, 1000}), fx);
  // The fade alone would give left {1000, 0} and right {0, 1000}. Seeing those swapped proves the
  // swap runs after the fade.
  EXPECT_EQ(Side(out, 0), (Values{0, 1000}));
  EXPECT_EQ(Side(out, 1), (Values{1000, 0}));
}

TEST(PlayLength, TrailingSilentFramesAreNotPlayed) {
  Values left(1010, 0), right(1010, 0);
  for (int i = 0; i < 10; ++i) left[static_cast<size_t>(i)] = 500;
  const auto out = Process(StereoSample(left, right), TSampleEffects());
  EXPECT_EQ(out.frames, 1010);
  // The play length is one past the last frame where either side is nonzero. Frames 0 to 9 give
  // 10, a single right sample at 600 gives 601, and an all-zero sample gives 0.
  EXPECT_EQ(out.playLength, 10);

  right[600] = 1;  // one side is enough to be heard
  EXPECT_EQ(Process(StereoSample(left, right), TSampleEffects()).playLength, 601);
  EXPECT_EQ(Process(StereoSample({0, 0}, {0, 0}), TSampleEffects()).playLength, 0);
}

TEST(OneFrameSample, EveryEffectLeavesItDefined) {
  // last = 0: the ramps divide by it, so they must not divide at all.
  TSampleEffects fx;
  fx.attack = fx.decay = 256;
  fx.timeWarp = 0;
  // With one frame, every ramp would divide by a last index of 0, yet the lone frame comes out
  // unchanged at 1000.
  const auto out = Process(StereoSample({1000}, {1000}), fx);
  EXPECT_EQ(Side(out, 0), (Values{1000}));
  fx.fadeLeftToRight = true;
  // Adding the fade leaves the single frame silent on both sides, so nothing is played.
  EXPECT_EQ(Process(StereoSample({1000}, {1000}), fx).playLength, 0);
}

TEST(Settings, OutOfRangeValuesAreClamped) {
  TSampleEffects fx;
  fx.stereoDelay = 1 << 30;  // from a damaged loop file
  fx.preamp = -5;
  const auto out = Process(StereoSample({1}, {2}), fx);
  // The delay is clamped so that the sample grows by at most 2048 frames. A negative preamp must
  // not break the call either.
  EXPECT_EQ(out.frames, 1 + 2048);
}

}  // namespace
