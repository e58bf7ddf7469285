// The step -> voice rules: what a step asks of the voices it starts, and of its echoes.
#include "model/StepRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pattern index under which every lane in these tests is set and read.
constexpr int kPattern = 3;

TEST(StepVoice, SoundFromTheTriggeredChannelLanesFromTheSteppingOne) {
  TChannel sound, lanes;
  sound.volume = 90;
  sound.pan = 70;
  sound.middleNote = 58;
  sound.sample.playLength = 44100;
  sound.sample.cutGroup = 3;
  sound.sample.cutByGroup = 5;
  lanes.pan = 0;  // the stepping channel's own settings play no part
  lanes.SetLane(kPattern, LanePan, 1, 100);
  lanes.SetLane(kPattern, LanePitch, 1, 130);
  lanes.SetLane(kPattern, LaneNote, 1, 62);
  lanes.SetLane(kPattern, LaneCutoff, 1, 100);
  // With a step length of 4000 and a shuffle of 64 the swing is 1000 frames; step 1 is odd, so it
  // starts at the given 8000 plus that 1000.
  const TStepTime time = StepTime(1, 8000, 64, 4000);
  EXPECT_EQ(time.swing, 1000u);
  EXPECT_EQ(time.start, 9000) << "odd steps come later by the swing";

  // Cents add up from three parts: the -300 passed to StepVoice, +100 from pitch lane 130, and
  // +400 from note lane 62 over middle note 58. A channel that is not pitchable drops the -300,
  // and the length is the play length pitched by the total.
  struct Case { bool pitchable; int stretch; int cents; int64_t length; } cases[] = {
      {true, 0, -300 + 100 + 400, PitchedLength(44100, 200)},
      {false, 0, 100 + 400, PitchedLength(44100, 500)},
      {true, 3, 0, 3 * 4000},  // a stretched sample ignores every pitch
  };
  for (const auto& c : cases) {
    sound.pitchable = c.pitchable;
    sound.stretch = c.stretch;
    const TStepVoice v = StepVoice(sound, lanes, kPattern, time, 127, -300);
    EXPECT_EQ(v.start, 9000);
    // Channel volume 90 is scaled by velocity 127; volume 100 at velocity 127 gives the unity gain
    // 65536.
    EXPECT_EQ(v.volume, 90 * 127 * 65536 / 12700);
    // Pan lane 100 is added to channel pan 70 around the centre 64, giving 106.
    EXPECT_EQ(v.pan, 100 + 70 - 64);
    EXPECT_EQ(v.cents, c.cents);
    EXPECT_EQ(v.length, c.length);
    EXPECT_EQ(v.cutoff, static_cast<float>(1 - std::cos(28 * M_PI / 256)));
    EXPECT_EQ(v.resonance, 0.0f) << "a resonance lane of 0 is none";
    // Each cut key is its group number times 512; echoes add their echo number to it, as the next
    // test shows.
    EXPECT_EQ(v.cutKey, 3 * 512);
    EXPECT_EQ(v.cutByKey, 5 * 512);
  }
}

TEST(StepVoice, EachEchoChangesTheOneBeforeIt) {
  TChannel ch;
  ch.sample.playLength = 10000;
  ch.sample.cutGroup = 2;  // cut-by group 0: never cut, in every echo
  ch.delayFeedback = 256;  // doubles, up to the cap
  ch.echoes = 5;
  ch.delayPan = 160;       // 32 to the right each time
  ch.delayPitch = 130;     // 100 cents up each time
  ch.delayResonance = 64;  // halves the resonance
  ch.delayCutoff = 192;    // halves the cutoff coefficient
  ch.SetLane(kPattern, LaneResonance, 0, 100);
  ch.SetLane(kPattern, LaneCutoff, 0, 100);
  // Feedback and echoes together give five echoes here; with zero feedback the count drops to none
  // at the end.
  ASSERT_EQ(EchoCount(ch), 5);
  const TStepTime time = StepTime(0, 0, 0, 4000);
  TStepVoice v = StepVoice(ch, ch, kPattern, time, 127, 0);
  // Default volume 100 at velocity 127 gives unity, 65536, which the first echo then doubles.
  ASSERT_EQ(v.volume, 100 * 127 * 65536 / 12700);
  // Volume doubles from 65536 on each echo until it reaches the cap of 0x100000. Pan moves from 64
  // by 32 to 96, then is clamped at 127.
  const int32_t volumes[] = {131072, 262144, 524288, 0x100000, 0x100000};
  const int pans[] = {96, 127, 127, 127, 127};
  for (int echo = 1; echo <= 5; ++echo) {
    SCOPED_TRACE("echo " + std::to_string(echo));
    const TStepVoice before = v;
    v = EchoVoice(ch, v, echo, time);
    EXPECT_EQ(v.volume, volumes[echo - 1]);
    EXPECT_EQ(v.pan, pans[echo - 1]);
    EXPECT_EQ(v.cents, 100 * echo);
    EXPECT_EQ(v.length, PitchedLength(10000, 100 * echo));
    EXPECT_EQ(v.resonance, static_cast<float>(before.resonance * 64 / 128.0));
    EXPECT_EQ(v.cutoff, static_cast<float>(64 * static_cast<double>(before.cutoff) / 128.0));
    EXPECT_EQ(v.cutKey, 2 * 512 + echo) << "each echo cuts only the same echo of earlier steps";
    EXPECT_EQ(v.cutByKey, 0);
    // The default delay time is 48 sixteenths of a step, which is 3 steps, so echo 2 starts at 2 ×
    // 3 × 4000 = 24000 frames.
    EXPECT_EQ(v.start, echo * 4000 * 48 / 16) << "the default delay time is three steps";
  }
  ch.delayFeedback = 0;
  EXPECT_EQ(EchoCount(ch), 0) << "no feedback, no echoes";
}

TEST(StepVoice, EchoesKeepTheStepsSwingOrTakeTheOneWhereTheyLand) {
  TChannel ch;
  ch.sample.playLength = 100;
  ch.delayFeedback = 128;
  ch.delayTime = 16;  // one step
  // A swing of 1000 frames in steps of 4000.
  struct Case { int step; bool follow; int64_t starts[3]; } cases[] = {
      {0, false, {4000, 8000, 12000}},
      {0, true, {4000 + 1000, 8000, 12000 + 1000}},
      {1, false, {1000 + 4000, 1000 + 8000, 1000 + 12000}},
      {1, true, {4000, 8000 + 1000, 12000}},  // echo 1 lands on step 2, echo 2 on step 3
  };
  for (const auto& c : cases) {
    ch.delayFollowsShuffle = c.follow;
    // Only odd steps carry the 1000-frame swing; starts are measured from the unswung start.
    const TStepTime time = StepTime(c.step, 0, 64, 4000);
    TStepVoice v = StepVoice(ch, ch, kPattern, time, 100, 0);
    for (int echo = 1; echo <= 3; ++echo) {
      // Each echo is built from the one before it. With a one-step delay, echo n lands n steps
      // later, so from step 0 echoes 1 and 3 fall on odd steps and take the swing only when
      // following the shuffle.
      v = EchoVoice(ch, v, echo, time);
      EXPECT_EQ(v.start - time.unswung, c.starts[echo - 1])
          << "step " << c.step << (c.follow ? " following the shuffle" : "") << ", echo " << echo;
    }
  }
}

// A preview starts at the given frame with full cutoff, no resonance and cut keys of -1, and
// channel volume 127 alone maps to 65536.
TEST(StepVoice, PreviewPlaysTheSampleOpenAndCutsOnlyPreviews) {
  TChannel ch;
  ch.volume = 127;
  ch.pan = 20;
  ch.sample.playLength = 777;
  TStepVoice v = PreviewVoice(ch, 50, 4000);
  EXPECT_EQ(v.start, 50);
  EXPECT_EQ(v.length, 777);
  EXPECT_EQ(v.volume, 65536);
  EXPECT_EQ(v.pan, 20);
  EXPECT_EQ(v.cutoff, 1.0f);
  EXPECT_EQ(v.resonance, 0.0f);
  EXPECT_EQ(v.cutKey, -1);
  EXPECT_EQ(v.cutByKey, -1);
  ch.stretch = 2;
  // A stretch of 2 plays for two steps of 4000 frames, whatever the sample's length.
  EXPECT_EQ(PreviewVoice(ch, 0, 4000).length, 8000);
}

}  // namespace
