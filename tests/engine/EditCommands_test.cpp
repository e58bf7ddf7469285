// The editing commands on the edited pattern: clipboard, shifts, random, humanize,
// selection and zipping.
#include "engine/EditCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <deque>
#include <thread>

#include "engine/Engine.h"
#include "support/TestHost.h"

namespace {

// Draws come from a script; the bounds asked for are kept.
struct ScriptedRandom {
  // Draws are returned in script order. Once the script runs out, every draw is 0.
  std::deque<int> values;
  std::vector<int> bounds;
  // The lambda captures this, so the fixture member must stay in place for as long as the edit
  // commands use the source. Every bound asked for is logged, even when the script is empty.
  TRandomSource Source() {
    return [this](int bound) {
      bounds.push_back(bound);
      if (values.empty()) return 0;
      const int v = values.front();
      values.pop_front();
      return v;
    };
  }
};

// Compares every byte of the two records, so the steps and all lanes must match.
bool SameRecord(const TPatternRecord& a, const TPatternRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct EditFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  TSong& song = engine.Song();
  TEditCommands& edit = engine.Edit();
  ScriptedRandom random;
  // The next pattern, kPattern + 1, is filled as well, so tests can check that edits stay inside
  // the edited pattern.
  static constexpr int kPattern = 7;

  void SetUp() override {
    engine.CreateInitialSong();
    while (song.ChannelCount() < 8) song.AddChannel();
    edit.SetRandomSource(random.Source());
    edit.PatternSelectorChange(kPattern);
    // Every channel gets a record of its own in the edited pattern and in the next one.
    for (int c = 0; c < song.ChannelCount(); ++c)
      for (int p : {kPattern, kPattern + 1}) {
        // Channel c has steps c and 15 - c on, so its mask is (1 << c) | (1 << (15 - c)). Lane
        // values 10c + lane + p differ per channel, lane and pattern, which makes every record
        // unique.
        song.SetStep(c, p, c, 1);
        song.SetStep(c, p, 15 - c, 1);
        for (int lane = 0; lane < kLaneCount; ++lane)
          song.SetLane(c, p, static_cast<TLane>(lane), c, 10 * c + lane + p);
      }
    // Cleared so each test can see whether its command marks the song modified.
    song.SetModified(false);
  }
  void Select(std::initializer_list<int> channels) {
    // All flags are cleared first, so an empty list deselects every channel.
    for (int c = 0; c < song.ChannelCount(); ++c) song.Channel(c).selected = false;
    for (int c : channels) song.Channel(c).selected = true;
  }
  TPatternRecord Record(int channel, int pattern = kPattern) const { return song.Channel(channel).Record(pattern); }
  std::vector<TPatternRecord> All(int pattern = kPattern) const {
    std::vector<TPatternRecord> records;
    for (int c = 0; c < song.ChannelCount(); ++c) records.push_back(Record(c, pattern));
    return records;
  }
  static TPatternRecord Default() {
    TPatternRecord record;
    ResetPatternRecord(record);
    return record;
  }
};

TEST_F(EditFixture, PasteLandsFromTheAnchorAndLeavesChannelsThatWereNotCopied) {
  const auto before = All();
  // The anchor is channel 1, so the clipboard covers channels 1 to 7, with only 1 and 3 live.
  // Pasting at 5 writes clip[0] to channel 5, skips clip[1] on channel 6 and writes clip[2] to
  // channel 7. The rest falls past the end.
  Select({1, 3});
  edit.Copy();
  EXPECT_FALSE(song.Modified()) << "copying is no edit";
  Select({5});
  edit.Paste();
  EXPECT_TRUE(SameRecord(Record(5), before[1]));
  EXPECT_TRUE(SameRecord(Record(6), before[6])) << "channel 2 was not selected at copy time";
  EXPECT_TRUE(SameRecord(Record(7), before[3]));
  for (int c = 0; c < 5; ++c) EXPECT_TRUE(SameRecord(Record(c), before[static_cast<size_t>(c)])) << c;
  EXPECT_TRUE(song.Modified());

  // Pasting at the last channel drops the records that would fall past it.
  Select({7});
  // Only clip[0] fits at channel 7. The rest is dropped rather than adding channels.
  edit.Paste();
  EXPECT_TRUE(SameRecord(Record(7), before[1]));
  EXPECT_EQ(song.ChannelCount(), 8);

  // Only the edited pattern moves.
  for (int c = 0; c < 8; ++c) EXPECT_EQ(Record(c, kPattern + 1).steps, (1u << c) | (1u << (15 - c)));
}

TEST_F(EditFixture, CutLeavesDefaultsAndPastesBackWhole) {
  const auto before = All();
  Select({2, 4});
  edit.Cut();
  EXPECT_TRUE(SameRecord(Record(2), Default()));
  EXPECT_TRUE(SameRecord(Record(4), Default()));
  EXPECT_TRUE(SameRecord(Record(3), before[3]));
  EXPECT_TRUE(song.Modified());
  // The clipboard holds channel 2's record first, channel 3's as a skip mark, and channel 4's
  // third. Pasting at the same anchor restores exactly the two reset records.
  edit.Paste();  // the anchor is still channel 2
  EXPECT_EQ(All().size(), before.size());
  for (int c = 0; c < 8; ++c) EXPECT_TRUE(SameRecord(Record(c), before[static_cast<size_t>(c)])) << c;
}

TEST_F(EditFixture, ClipboardRecordsOfUnselectedChannelsCarryTheSkipMark) {
  Select({1, 3});
  edit.Copy();
  const auto& clip = edit.Clipboard();
  // Clipboard positions 0 and 2 are channels 1 and 3. Every other record has kSkipRecordMark as
  // its first volume value, which is how Paste knows to leave those targets alone.
  ASSERT_EQ(clip.size(), 7u) << "one record per channel from the anchor to the end";
  for (size_t k = 0; k < clip.size(); ++k)
    EXPECT_EQ(clip[k].lanes[LaneVolume][0] == kSkipRecordMark, k != 0 && k != 2) << k;
}

TEST_F(EditFixture, PasteBeforeAnyCopyDoesNothing) {
  bool enabled = true;
  edit.notify.pasteEnabled = [&](bool on) { enabled = on; };
  // With an empty clipboard, Paste must change nothing and must not mark the song modified.
  EXPECT_FALSE(edit.PasteEnabled());
  const auto before = All();
  Select({0});
  edit.Paste();
  for (int c = 0; c < 8; ++c) EXPECT_TRUE(SameRecord(Record(c), before[static_cast<size_t>(c)]));
  EXPECT_FALSE(song.Modified());
  edit.Copy();
  EXPECT_TRUE(edit.PasteEnabled());
  EXPECT_TRUE(enabled);
}

TEST_F(EditFixture, AnchorIsTheFirstSelectedElseTheFirstUnzippedElseChannelZero) {
  Select({4, 6});
  EXPECT_EQ(edit.AnchorChannel(), 4);
  Select({});
  // With nothing selected, the first channel that is not zipped is the anchor. Once every channel
  // is zipped, the anchor falls back to 0.
  song.SetZipped(0, true);
  song.SetZipped(1, true);
  EXPECT_EQ(edit.AnchorChannel(), 2);
  for (int c = 0; c < 8; ++c) song.SetZipped(c, true);
  EXPECT_EQ(edit.AnchorChannel(), 0);
}

TEST_F(EditFixture, ShiftsWrapAndTheLanesTravelWithTheirSteps) {
  struct Case {
    int direction, from, to;
  } cases[] = {{+1, 15, 0}, {+1, 3, 4}, {-1, 0, 15}, {-1, 9, 8}};
  for (const auto& c : cases) {
    TChannel& ch = song.Channel(0);
    // The record is reset in every case, so exactly one step is on. Its lane values, 11 + lane,
    // differ from the defaults.
    ResetPatternRecord(ch.Record(kPattern));
    ch.SetStepMask(kPattern, static_cast<uint16_t>(1u << c.from));
    for (int lane = 0; lane < kLaneCount; ++lane) ch.SetLane(kPattern, static_cast<TLane>(lane), c.from, 11 + lane);
    const TPatternRecord other = Record(1);
    Select({0});
    song.SetModified(false);
    c.direction > 0 ? edit.ShiftRight() : edit.ShiftLeft();
    EXPECT_EQ(Record(0).steps, 1u << c.to) << c.from << " -> " << c.to;
    for (int lane = 0; lane < kLaneCount; ++lane) {
      EXPECT_EQ(ch.Lane(kPattern, static_cast<TLane>(lane), c.to), 11 + lane) << "lane " << lane;
      // The step that was vacated goes back to each lane's default value.
      EXPECT_EQ(ch.Lane(kPattern, static_cast<TLane>(lane), c.from), kLaneTable[static_cast<size_t>(lane)].defaultValue);
    }
    EXPECT_TRUE(SameRecord(Record(1), other)) << "unselected channels stay";
    EXPECT_TRUE(song.Modified());
  }
}

TEST_F(EditFixture, SixteenShiftsBringTheRecordBack) {
  const auto before = All();
  Select({3, 5});
  // A pattern has 16 steps and each shift wraps, so sixteen shifts make a full turn and give back
  // the same records.
  for (int i = 0; i < 16; ++i) edit.ShiftLeft();
  for (int c = 0; c < 8; ++c) EXPECT_TRUE(SameRecord(Record(c), before[static_cast<size_t>(c)])) << c;
}

TEST_F(EditFixture, RandomDrawsACoinPerStepFromTheLastChannelAndLeavesLanes) {
  const auto before = All();
  Select({2, 6});
  // Channel 6 comes first: steps 0..15 from the first sixteen draws.
  const int coins6[16] = {1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const int coins2[16] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  for (int v : coins6) random.values.push_back(v);
  for (int v : coins2) random.values.push_back(v);
  edit.Random();
  EXPECT_EQ(random.bounds, std::vector<int>(32, 2));
  EXPECT_EQ(Record(6).steps, 0x8039);
  EXPECT_EQ(Record(2).steps, 0xC002);
  for (int c : {2, 6})
    EXPECT_EQ(std::memcmp(Record(c).lanes, before[static_cast<size_t>(c)].lanes, sizeof Record(c).lanes), 0);
  EXPECT_TRUE(SameRecord(Record(3), before[3]));
  EXPECT_TRUE(song.Modified());
}

TEST_F(EditFixture, HumanizeAtZeroPercentChangesNothingAndDrawsNothing) {
  const auto before = All();
  Select({0, 1, 2, 3, 4, 5, 6, 7});
  // The fields are the percentage and then the four lane flags. At 0 % not even a draw is made.
  edit.humanize = {0, true, true, true, true};
  edit.Humanize();
  for (int c = 0; c < 8; ++c) EXPECT_TRUE(SameRecord(Record(c), before[static_cast<size_t>(c)])) << c;
  EXPECT_TRUE(random.bounds.empty());
}

TEST_F(EditFixture, HumanizeAtFullScaleReachesBothEndsOfEachLane) {
  // One step on, with volume 100, pan 64, pitch 120 and mix 0.
  TChannel& ch = song.Channel(0);
  Select({0});
  // At 100 % the offset is the draw minus half its bound. A draw of 0 takes each lane down by its
  // whole spread, and pan and mix, which go below zero, land on 0.
  edit.humanize = {100, true, true, true, true};
  struct Case {
    std::deque<int> draws;  // volume, pan, pitch, mix
    int volume, pan, pitch, mix;
  } cases[] = {
      {{0, 0, 0, 0}, 0, 0, 0, 0},  // each lane drops by its whole amount
      // The highest draws: min(127, 100 + 199 - 100), 64 + 253 - 127 clamped, 120 + 239 - 120, 0 + 253 - 127.
      {{199, 253, 239, 253}, 127, 127, 239, 126},
  };
  for (const auto& c : cases) {
    ResetPatternRecord(ch.Record(kPattern));
    // Only step 4 is on. After the reset, step 5 holds volume 100, the value that must survive.
    ch.SetStepMask(kPattern, 1u << 4);
    random.bounds.clear();
    random.values = c.draws;
    edit.Humanize();
    // Volume and pitch spread by their own value, pan and mix by the full scale, in that order.
    EXPECT_EQ(random.bounds, (std::vector<int>{200, 254, 240, 254}));
    EXPECT_EQ(ch.Lane(kPattern, LaneVolume, 4), c.volume) << "draws " << c.draws[0];
    EXPECT_EQ(ch.Lane(kPattern, LanePan, 4), c.pan) << "draws " << c.draws[0];
    EXPECT_EQ(ch.Lane(kPattern, LanePitch, 4), c.pitch) << "draws " << c.draws[0];
    EXPECT_EQ(ch.Lane(kPattern, LaneMix, 4), c.mix) << "draws " << c.draws[0];
    for (TLane lane : {LaneResonance, LaneCutoff, LaneNote})
      EXPECT_EQ(ch.Lane(kPattern, lane, 4), kLaneTable[lane].defaultValue);
    EXPECT_EQ(ch.Lane(kPattern, LaneVolume, 5), 100) << "a step that is off keeps its lanes";
  }
}

TEST_F(EditFixture, HumanizeWithTheDialogDefaultsTouchesPanAndVolumeOfStepsThatAreOn) {
  const auto before = All();
  Select({1, 5});
  edit.humanize = THumanizeSettings{};  // 25 %, pan and volume
  edit.Humanize();
  // Channels 5 then 1; steps in order; volume before pan; a fresh draw for each.
  const auto vol = [&](int c, int s) { return 2 * (before[static_cast<size_t>(c)].lanes[LaneVolume][s] * 25 / 100); };
  EXPECT_EQ(random.bounds, (std::vector<int>{vol(5, 5), 62, vol(5, 10), 62, vol(1, 1), 62, vol(1, 14), 62}));
  EXPECT_TRUE(SameRecord(Record(0), before[0]));
  for (int c : {1, 5}) {
    for (TLane lane : {LanePitch, LaneMix, LaneResonance, LaneCutoff, LaneNote})
      EXPECT_EQ(std::memcmp(Record(c).lanes[lane], before[static_cast<size_t>(c)].lanes[lane], 16), 0) << c;
    EXPECT_EQ(Record(c).steps, before[static_cast<size_t>(c)].steps);
  }
  EXPECT_TRUE(song.Modified());
  EXPECT_EQ(HumanizeGroupCaption(40), "Humanize 40%");
}

TEST_F(EditFixture, SelectAllNeverSelectsAZippedChannel) {
  Select({});
  song.SetZipped(2, true);
  song.SetZipped(5, true);
  edit.SelectAll();
  // Channel 2 must also stay zipped, so selecting all does not unzip channels.
  for (int c = 0; c < 8; ++c) EXPECT_EQ(song.Channel(c).selected, c != 2 && c != 5) << c;
  EXPECT_TRUE(song.Channel(2).zipped);
}

TEST_F(EditFixture, ZipSelectedZipsAndDeselectsThemAndLaysTheRowsOut) {
  int layouts = 0;
  edit.notify.rowsLayout = [&] { ++layouts; };
  Select({1, 4});
  edit.ZipSelected();
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(song.Channel(c).zipped, c == 1 || c == 4) << c;
    EXPECT_FALSE(song.Channel(c).selected) << c;
  }
  // The rows are laid out exactly once, however many channels were zipped.
  EXPECT_EQ(layouts, 1);
  EXPECT_TRUE(song.Modified());
}

TEST_F(EditFixture, TheRowMenuActsOnItsChannelAlone) {
  const auto before = All();
  Select({0, 1});
  // The row menu replaces the selection with channel 3 alone and runs Cut on it, so clipboard[0]
  // holds channel 3's old record.
  edit.RunFromRowMenu(3, TEditCommand::Cut);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(song.Channel(c).selected, c == 3) << c;
  EXPECT_TRUE(SameRecord(Record(3), Default()));
  EXPECT_TRUE(SameRecord(Record(0), before[0]));
  EXPECT_TRUE(SameRecord(edit.Clipboard()[0], before[3]));
}

TEST_F(EditFixture, ThePatternSelectorChoosesTheEditedPatternThatPlays) {
  std::vector<int> shown;
  int redraws = 0;
  edit.notify.patternShown = [&](int p) { shown.push_back(p); };
  edit.notify.allRowsChanged = [&] { ++redraws; };
  edit.PatternSelectorChange(12);
  edit.PatternSelectorChange(12);
  // Selecting 12 a second time still reports it but does not redraw. 5000 is clamped to 999.
  edit.PatternSelectorChange(5000);
  EXPECT_EQ(shown, (std::vector<int>{12, 12, 999}));
  EXPECT_EQ(redraws, 2) << "the same pattern again redraws nothing";
  EXPECT_EQ(song.EditedPattern(), 999);
  // The sequencer and the mixer clock are read under the song lock, because the mixing side shares
  // them.
  TSongLock lock(song.Lock());
  EXPECT_EQ(engine.Sequencer().PlayingPattern(), 999);
  EXPECT_EQ(engine.Mixer().Clock().currentPattern, 999);
}

}  // namespace

namespace {

// Whole-record edits against a mix thread that reads the records (run under ThreadSanitizer).
TEST_F(EditFixture, EditsRaceWithNothingWhileTheMixerPlays) {
  TMixer& mixer = engine.Mixer();
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  {
    TSongLock lock(song.Lock());
    // The sequence is started under the lock, before the mix thread exists.
    mixer.StartSequence(false);
  }
  std::thread mixThread([&] {
    // The buffer holds MixBlock interleaved stereo frames. The count passed to MixOut, MixBlock ×
    // 4, equals the buffer's size in bytes.
    std::vector<int16_t> block(static_cast<size_t>(mixer.MixBlock()) * 2);
    while (!stop.load()) {
      TSongLock lock(song.Lock());
      mixer.RenderAhead();
      mixer.MixOut(mixer.Accumulator(), block.data(), 0, mixer.MixBlock() * 4);
      ++blocks;
    }
  });
  // Every draw returns its largest value, bound - 1, so Random turns every step on and Humanize
  // pushes lanes to their top.
  edit.SetRandomSource([](int bound) { return bound - 1; });
  edit.humanize = {50, true, true, true, true};
  Select({1, 2});
  for (int i = 0; i < 200; ++i) {
    edit.Copy();
    edit.ShiftRight();
    edit.Random();
    edit.Humanize();
    edit.Paste();
    edit.Cut();
    // Spins until the mix thread finishes another block, so every round of edits overlaps real
    // mixing.
    for (const int seen = blocks.load(); blocks.load() == seen;) std::this_thread::yield();
  }
  stop = true;
  mixThread.join();
  // Cut is the last command of each round and resets the selected records, so channel 1 ends at
  // its defaults.
  EXPECT_TRUE(SameRecord(Record(1), Default()));
}

}  // namespace
