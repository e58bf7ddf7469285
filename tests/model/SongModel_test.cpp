/*
 * Checks the song model: channel defaults and the byte layout of a pattern record, step and lane
 * writes and their ranges, the renumbering of mix targets and random groups when channels are
 * inserted or deleted, names, zipping and selection, and tempo, filter and hint values. The
 * fixture adds the minimum channels and clears the modified flag; the SongValues and SongThreads
 * tests build their own song. Two tests write from one thread while another reads. The last checks
 * that nested audio pauses reach the output hooks only at the outermost level.
 */
#include "model/SongModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>


namespace {

struct SongFixture : ::testing::Test {
  TSong song;
  void SetUp() override {
    for (int c = 0; c < kMinChannels; ++c) song.AddChannel();
    song.SetModified(false);  // a new loop is not modified
  }
  // Grow only adds channels, up to count; it never removes any.
  void Grow(int count) {
    while (song.ChannelCount() < count) song.AddChannel();
  }
};

TEST_F(SongFixture, NewSongHasFourDefaultChannelsWithEmptyPatterns) {
  ASSERT_EQ(song.ChannelCount(), 4);
  EXPECT_FALSE(song.Modified());
  for (int c = 0; c < 4; ++c) {
    const TChannel& ch = song.Channel(c);
    EXPECT_EQ(ch.volume, 100);
    EXPECT_EQ(ch.pan, 64);
    EXPECT_EQ(ch.midiChannel, 9);
    EXPECT_EQ(ch.drumNote, -1);
    EXPECT_EQ(ch.colour, 0x00BAC8C8u);
    EXPECT_EQ(ch.mixTarget, c);
    EXPECT_EQ(ch.randomGroup, std::vector<int32_t>{c});
    EXPECT_EQ(ch.selected, c == 3) << "the newest channel is the only selected one";
    for (int p : {0, 1, 999}) {
      EXPECT_EQ(ch.StepMask(p), 0);
      // One default per lane, in lane order: lane 0 pan 64, lane 1 volume 100, lane 6 note 60.
      const uint8_t expected[] = {64, 100, 120, 0, 0, 0, 60};
      for (int lane = 0; lane < kLaneCount; ++lane)
        for (int s = 0; s < 16; ++s) EXPECT_EQ(ch.Lane(p, static_cast<TLane>(lane), s), expected[lane]);
    }
  }
  // With only the minimum of 4 channels, deleting is disabled; at 5 it is enabled, as a later test
  // shows.
  EXPECT_FALSE(song.DeleteChannelEnabled());
}

TEST_F(SongFixture, RecordBytesFollowTheFixedLayout) {
  TChannel& ch = song.Channel(0);
  // Steps 0 and 9 set bits 0 and 9, mask 0x0201, stored low byte first as 0x01 then 0x02.
  song.SetStep(0, 5, 0, 1);
  song.SetStep(0, 5, 9, 1);
  song.SetLane(0, 5, LaneNote, 15, 72);
  // The record read as raw bytes is a 2-byte step mask followed by 16 bytes per lane in lane
  // order, so the note lane, lane 6, starts at offset 98.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&ch.Record(5));
  EXPECT_EQ(bytes[0], 0x01);  // little-endian step mask
  EXPECT_EQ(bytes[1], 0x02);
  EXPECT_EQ(bytes[2], 64);                  // pan lane, step 0
  EXPECT_EQ(bytes[2 + 16], 100);            // volume lane, step 0
  EXPECT_EQ(bytes[2 + 6 * 16 + 15], 72);    // note lane, step 15
}

TEST_F(SongFixture, SetStepSetsOnlyForOneAndMarksModified) {
  // Only the value 1 sets a step; 2, 0, -1 and 255 all clear it, and every write marks the song
  // modified, even when the bit was already clear.
  struct Case { int value; int expected; } cases[] = {{1, 1}, {2, 0}, {1, 1}, {0, 0}, {-1, 0}, {255, 0}};
  for (const auto& c : cases) {
    song.SetModified(false);
    song.SetStep(1, 3, 7, c.value);
    EXPECT_EQ(song.GetStep(1, 3, 7), c.expected) << "value " << c.value;
    EXPECT_TRUE(song.Modified());
  }
  EXPECT_EQ(song.Channel(1).StepMask(3), 0);
}

TEST_F(SongFixture, LaneWritersClampToTheLaneRange) {
  // Pan and note are held to 0..127, volume keeps 127, and pitch is held to 0..240.
  struct Case { TLane lane; int value; int expected; } cases[] = {
      {LanePan, 200, 127}, {LanePan, -5, 0}, {LanePitch, 240, 240}, {LanePitch, 241, 240},
      {LaneVolume, 127, 127}, {LaneNote, 128, 127}, {LaneMix, 64, 64}};
  for (const auto& c : cases) {
    song.SetLane(0, 1, c.lane, 4, c.value);
    EXPECT_EQ(song.GetLane(0, 1, c.lane, 4), c.expected) << kLaneTable[c.lane].name << " " << c.value;
  }
}

TEST_F(SongFixture, InsertingRenumbersMixTargetsAndRandomGroups) {
  song.Channel(2).mixTarget = 1;
  song.Channel(3).randomGroup = {3, 0, 2};
  // Inserting at 0 moves every old channel up one, so every stored index grows by 1: target 1
  // becomes 2 and group {3, 0, 2} becomes {4, 1, 3}. The new channel mixes into itself, is its own
  // random group and is the selected one.
  song.InsertChannel(0);
  ASSERT_EQ(song.ChannelCount(), 5);
  EXPECT_EQ(song.Channel(3).mixTarget, 2) << "old channel 2 still mixes into old channel 1";
  EXPECT_EQ(song.Channel(4).randomGroup, (std::vector<int32_t>{4, 1, 3}));
  EXPECT_EQ(song.Channel(0).mixTarget, 0);
  EXPECT_EQ(song.Channel(0).randomGroup, std::vector<int32_t>{0});
  EXPECT_TRUE(song.Channel(0).selected);
  EXPECT_TRUE(song.DeleteChannelEnabled());
}

TEST_F(SongFixture, InsertingInTheMiddleMovesTheRowsAfterIt) {
  song.SetChannelName(1, "one");
  song.SetChannelName(2, "two");
  // Old channel 2 moves to 3, and its mix target, which named itself, follows to 3.
  song.InsertChannel(2);
  EXPECT_EQ(song.Channel(1).name, "one");
  EXPECT_EQ(song.Channel(2).name, "");
  EXPECT_EQ(song.Channel(3).name, "two");
  EXPECT_EQ(song.Channel(3).mixTarget, 3);
}

TEST_F(SongFixture, DeletingRenumbersAndDropsTheDeletedIndex) {
  Grow(6);
  song.Channel(4).randomGroup = {4, 1, 5, 1, 0};
  song.Channel(5).mixTarget = 3;
  song.Channel(2).mixTarget = 0;
  // Group {4, 1, 5, 1, 0} loses its first 1 and its entries above 1 drop by one, giving {3, 4, 1,
  // 0}; old channel 5's target 3 becomes 2.
  song.DeleteChannel(1);
  ASSERT_EQ(song.ChannelCount(), 5);
  EXPECT_EQ(song.Channel(3).randomGroup, (std::vector<int32_t>{3, 4, 1, 0}))
      << "the first entry equal to 1 goes, larger ones shrink";
  EXPECT_EQ(song.Channel(4).mixTarget, 2);
  EXPECT_EQ(song.Channel(1).mixTarget, 0) << "a target below the deleted index stays";
  EXPECT_EQ(song.Channel(1).randomGroup, std::vector<int32_t>{1});
}

TEST_F(SongFixture, DeletingChannelZeroLeavesTargetsOnExistingChannels) {
  Grow(5);
  song.Channel(3).mixTarget = 0;
  // Old channel 3 targeted the deleted channel; as the new channel 2, its target becomes its own
  // index.
  song.DeleteChannel(0);
  for (int c = 0; c < song.ChannelCount(); ++c) {
    EXPECT_GE(song.Channel(c).mixTarget, 0);
    EXPECT_LT(song.Channel(c).mixTarget, song.ChannelCount());
  }
  EXPECT_EQ(song.Channel(2).mixTarget, 2) << "the target that named channel 0 becomes the channel itself";
}

TEST_F(SongFixture, NamesAndHints) {
  // An unnamed channel shows "Channel n"; once named, it shows the name.
  EXPECT_EQ(song.ChannelListText(2), "Channel 2");
  int listRefreshes = 0;
  song.notify.channelListChanged = [&] { ++listRefreshes; };
  song.SetChannelName(2, "Kick");
  song.SetChannelName(2, "Kick");
  EXPECT_EQ(listRefreshes, 1) << "an unchanged name refreshes nothing";
  EXPECT_EQ(song.ChannelListText(2), "Kick");
  EXPECT_EQ(TSong::NameHint("Kick"), "|Kick");
  EXPECT_EQ(TSong::SelectHint("Kick"), "|Select Kick");
}

TEST_F(SongFixture, ZippingDeselectsAndUnzippingSelectsExclusively) {
  // Zipping clears channel 1's selection, selecting a zipped channel changes nothing, and
  // unzipping makes it the only selected channel of the 4.
  song.SelectExclusive(1);
  song.SetZipped(1, true);
  EXPECT_FALSE(song.Channel(1).selected);
  song.SelectExclusive(1);
  EXPECT_FALSE(song.Channel(1).selected) << "a zipped channel is never selected";
  song.SetZipped(1, false);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(song.Channel(c).selected, c == 1);
}

TEST(SongValues, TempoGivesStepLengthAndTimerInterval) {
  TSong song;
  // The values fit 15000 / bpm for the interval and 661500 / bpm for the step length, both
  // truncated: 140 gives 107 and 4725, and 120 gives 125 and 5512. Tempos are held to 10..500, so
  // 5 gives the results of 10, and 900 those of 500.
  struct Case { int bpm, interval; int64_t stepLength; } cases[] = {
      {140, 107, 4725}, {10, 1500, 66150}, {500, 30, 1323}, {120, 125, 5512}, {5, 1500, 66150}, {900, 30, 1323}};
  for (const auto& c : cases) {
    song.StoreTempo(c.bpm);
    EXPECT_EQ(song.TimerInterval(), c.interval) << c.bpm;
    EXPECT_EQ(song.StepLength(), c.stepLength) << c.bpm;
  }
}

TEST(SongValues, MasterFilterCoefficients) {
  TSong song;
  EXPECT_FALSE(song.MainFilterActive()) << "both sliders start at their maximum";
  // Cutoff position 0 gives 1 - cos(16π / 2048) and turns the filter on; resetting puts the
  // sliders at 1008 and 992 and turns it off again.
  song.SetMainCutoffPosition(0);
  EXPECT_DOUBLE_EQ(song.MainCutoffCoefficient(), 1.0 - std::cos(16 * std::numbers::pi / 2048));
  EXPECT_TRUE(song.MainFilterActive());
  song.SetMainResonancePosition(480);
  EXPECT_DOUBLE_EQ(song.MainResonanceCoefficient(), std::cos(512 * std::numbers::pi / 2048));
  song.ResetMainControls();
  EXPECT_FALSE(song.MainFilterActive());
  EXPECT_EQ(song.MainCutoffPosition(), 1008);
  EXPECT_EQ(song.MainResonancePosition(), 992);
}

TEST(SongValues, HintTexts) {
  // Volume 128 shows 100%, and lower values truncate: 127 × 100 / 128 = 99.2 shows 99. Pitch cents
  // are shown as semitones with trailing zeros dropped, so -150 shows -1.5.
  EXPECT_EQ(MainVolumeHintText(128), "Main Volume 100%");
  EXPECT_EQ(MainVolumeHintText(127), "Main Volume 99%");
  EXPECT_EQ(ShuffleHintText(64), "Shuffle 50%");
  struct Case { int cents; const char* text; } cases[] = {
      {0, "Main Pitch 0"}, {1200, "Main Pitch 12"}, {-150, "Main Pitch -1.5"},
      {-50, "Main Pitch -0.5"}, {5, "Main Pitch 0.05"}, {1234, "Main Pitch 12.34"}};
  for (const auto& c : cases) EXPECT_EQ(MainPitchHintText(c.cents), c.text);
}

TEST(SongThreads, StepEditsWhileAnotherThreadReads) {
  TSong song;
  for (int i = 0; i < 4; ++i) song.AddChannel();
  std::atomic<bool> done{false};
  // Neither side takes a lock; sum is checked only so that the reads count as used.
  std::thread reader([&] {
    uint64_t sum = 0;
    while (!done.load()) {
      for (int c = 0; c < 4; ++c) {
        sum += song.Channel(c).StepMask(1);
        sum += song.Channel(c).Lane(1, LaneVolume, 3);
      }
      sum += static_cast<uint64_t>(song.MainVolume() + song.Shuffle());
    }
    EXPECT_GT(sum + 1, 0u);
  });
  for (int i = 0; i < 20000; ++i) {
    song.SetStep(i % 4, 1, i % 16, i & 1);
    song.SetLane(i % 4, 1, LaneVolume, 3, i & 127);
    song.SetShuffle(i & 127);
    song.SetMainVolume(i & 127);
  }
  done = true;
  reader.join();
}

TEST(SongThreads, AudioPauseNestsAndCallsTheOutputOnlyAtTheOuterBracket) {
  struct Hooks : TAudioPauseHooks {
    int stops = 0, restarts = 0, drops = 0;
    void StopOutputBuffer() override { ++stops; }
    void RestartOutputBuffer() override { ++restarts; }
    void DropAllVoices() override { ++drops; }
  } hooks;
  // The song keeps the hooks' address for later calls, and the hooks are declared first, so they
  // outlive it.
  TSong song;
  song.SetAudioPauseHooks(&hooks);
  {
    TAudioPause outer(song);
    {
      TAudioPause inner(song);
      EXPECT_EQ(song.AudioPauseDepth(), 2);
    }
    // Ending the inner pause restarts nothing; only the end of the outer one does.
    EXPECT_EQ(hooks.restarts, 0);
  }
  EXPECT_EQ(hooks.stops, 1);
  EXPECT_EQ(hooks.restarts, 1);
  // Adding channels calls no hook; deleting one drops all voices once and pauses once more, which
  // takes the stops to 2.
  for (int i = 0; i < 5; ++i) song.AddChannel();
  song.DeleteChannel(2);
  EXPECT_EQ(hooks.drops, 1);
  EXPECT_EQ(hooks.stops, 2);
  EXPECT_EQ(song.AudioPauseDepth(), 0);
  // The lock is released: another thread can take it.
  std::thread other([&] { TSongLock lock(song.Lock()); });
  other.join();
}

}  // namespace
