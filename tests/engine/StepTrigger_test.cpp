// The MIDI messages a step sends.
#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "support/RecordingMidiOut.h"
#include "support/TestHost.h"

namespace {

using Messages = std::vector<TShortMessage>;

struct TriggerFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  // Kept as a raw pointer to read sent messages; the engine owns it through the unique_ptr below,
  // and it is declared first so it exists when engine is built.
  TRecordingMidiOut* out = new TRecordingMidiOut;
  TEngine engine{host, dialogs, std::unique_ptr<TMidiOutput>(out)};
  // References into the engine, so they must be declared after it.
  TSong& song = engine.Song();
  TSequencer& seq = engine.Sequencer();

  void SetUp() override {
    engine.CreateInitialSong();
    seq.SelectEditedPattern(1);
  }
  // Channel c plays drum note `note` on MIDI channel 9, step 0 of pattern 1 on.
  void Drum(int c, int note) {
    song.Channel(c).drumNote = static_cast<int8_t>(note);
    song.SetStep(c, 1, 0, 1);
  }
  Messages Trigger(int c, int step = 0) {
    // Discards earlier messages, then triggers under the song lock, so the result holds only this
    // call's messages.
    out->Take();
    TSongLock lock(song.Lock());
    seq.TriggerChannelMidi(c, step);
    return out->Take();
  }
};

TEST_F(TriggerFixture, MixSplitsTheVelocityBetweenTargetAndChannel) {
  Drum(0, 36);
  Drum(1, 38);
  song.Channel(0).mixTarget = 1;
  song.Channel(0).midiChannel = 0;
  song.Channel(1).midiChannel = 1;
  // Mix 0 sends all 100 of the velocity to channel 0, and 127 sends it all to target channel 1.
  // Mix 64 splits it 50 and 50, target first. Each note-on is preceded by pan controller 10 at 64.
  struct Case { int mix; Messages expected; } cases[] = {
      {0, {{0xB0, 10, 64}, {0x90, 36, 100}}},
      {64, {{0xB1, 10, 64}, {0x91, 38, 50}, {0xB0, 10, 64}, {0x90, 36, 50}}},
      {127, {{0xB1, 10, 64}, {0x91, 38, 100}}},
  };
  for (const auto& c : cases) {
    // 255 means no previous note, so no note-off comes first.
    song.Channel(0).lastNoteSent = 255;
    song.Channel(1).lastNoteSent = 255;
    song.SetLane(0, 1, LaneMix, 0, c.mix);
    EXPECT_EQ(Trigger(0), c.expected) << "mix " << c.mix;
  }
}

TEST_F(TriggerFixture, NoteFollowsLaneAndMainPitchWhenPitchable) {
  Drum(0, 36);
  // Main pitch in cents moves the note: 1200 is +12 and -150 gives -1. Lane 60 adds nothing and 72
  // adds 12. A channel that is not pitchable ignores main pitch.
  struct Case { int mainPitch; bool pitchable; int noteLane; int drumNote; int expected; } cases[] = {
      {0, true, 60, 36, 36},    {1200, true, 60, 36, 48},  {-150, true, 60, 36, 35},
      {1200, false, 60, 36, 36}, {0, true, 72, 36, 48},   {0, true, 127, 100, 127},  // 167 clamps
      {-1200, true, 0, 10, 0},                                                         // -62 clamps
  };
  for (const auto& c : cases) {
    song.SetMainPitch(c.mainPitch);
    song.Channel(0).pitchable = c.pitchable;
    song.Channel(0).drumNote = static_cast<int8_t>(c.drumNote);
    song.Channel(0).lastNoteSent = 255;
    song.SetLane(0, 1, LaneNote, 0, c.noteLane);
    const Messages sent = Trigger(0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].data1, c.expected) << c.mainPitch << " cents, lane " << c.noteLane;
    EXPECT_EQ(song.Channel(0).lastNoteSent, c.expected);
  }
}

TEST_F(TriggerFixture, VelocityIsCappedAndPreviousNoteIsEnded) {
  Drum(0, 36);
  song.Channel(0).volume = 127;
  song.SetLane(0, 1, LaneVolume, 0, 127);
  // 0xB9 and 0x99 are control change and note-on on MIDI channel 9; volume 127 and lane 127 give
  // the full velocity 127.
  EXPECT_EQ(Trigger(0), (Messages{{0xB9, 10, 64}, {0x99, 36, 127}}));
  song.Channel(0).volume = 50;
  song.SetMainVolume(64);
  // Lane 61 raises the note to 37, so note 36 is ended first with 0x89.
  song.SetLane(0, 1, LaneNote, 0, 61);
  // 50 x 127 x 64 / 12800 = 31; the note off of note 36 carries the new velocity.
  EXPECT_EQ(Trigger(0), (Messages{{0x89, 36, 31}, {0xB9, 10, 64}, {0x99, 37, 31}}));
}

TEST_F(TriggerFixture, PanControllerIsClamped) {
  Drum(0, 36);
  // Pan is channel pan plus lane minus 64, clamped to 0..127: 30 + 100 - 64 = 66, and 127 + 127 -
  // 64 clamps to 127.
  struct Case { int lane, pan, expected; } cases[] = {{64, 64, 64}, {127, 127, 127}, {0, 0, 0}, {100, 30, 66}};
  for (const auto& c : cases) {
    song.SetLane(0, 1, LanePan, 0, c.lane);
    song.Channel(0).pan = c.pan;
    song.Channel(0).lastNoteSent = 255;
    EXPECT_EQ(Trigger(0)[0], (TShortMessage{0xB9, 10, static_cast<uint8_t>(c.expected)}));
  }
}

TEST_F(TriggerFixture, SilentCasesSendNothing) {
  Drum(0, 36);
  song.Channel(0).on = false;
  EXPECT_TRUE(Trigger(0).empty()) << "muted";
  song.Channel(0).on = true;
  EXPECT_TRUE(Trigger(0, 1).empty()) << "step off";
  song.Channel(0).drumNote = -1;
  EXPECT_TRUE(Trigger(0).empty()) << "no drum note";
  // A channel without a note that mixes into one with a note is silent itself.
  song.SetStep(2, 1, 0, 1);
  EXPECT_TRUE(Trigger(2).empty());
}

TEST_F(TriggerFixture, RandomGroupOfOneIsTheChannelAndLargerGroupsPickMembers) {
  Drum(0, 36);
  song.Channel(0).randomGroup = {0};
  // A group holding only the channel always plays its own note.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Trigger(0).back().data1, 36);
  Drum(1, 38);
  song.Channel(0).randomGroup = {0, 1};
  std::set<int> notes;
  // With two members, both notes must turn up over 50 triggers.
  for (int i = 0; i < 50; ++i) notes.insert(Trigger(0).back().data1);
  EXPECT_EQ(notes, (std::set<int>{36, 38}));
}

TEST_F(TriggerFixture, DotBrightnessIsSetOnTrigger) {
  Drum(0, 36);
  Trigger(0);
  EXPECT_EQ(song.Channel(0).dots[0].load(), 288);
  EXPECT_EQ(song.Channel(0).dots[16].load(), 320);
}

TEST_F(TriggerFixture, ChannelSetupWithBothBankMethods) {
  TChannel& ch = song.Channel(0);
  ch.midiChannel = 3;
  ch.midiBank = 5;
  ch.midiProgram = 12;
  ch.pan = 20;
  ch.controllers[7] = 90;
  out->Take();
  // Controller 0 method: bank on controller 0, then program change 0xC3, pan on 10, and each set
  // controller, here 7.
  seq.SetBankSelectMethod(BankController0);
  seq.SendChannelSetup(0);
  EXPECT_EQ(out->Take(), (Messages{{0xB3, 0, 5}, {0xC3, 12, 0}, {0xB3, 10, 20}, {0xB3, 7, 90}}));
  seq.SetBankSelectMethod(BankController32);
  // The controller 32 method sends 0 on controller 0 and the bank on 32; the false argument leaves
  // out the extra controllers.
  seq.SendChannelSetup(0, false);
  EXPECT_EQ(out->Take(), (Messages{{0xB3, 0, 0}, {0xB3, 32, 5}, {0xC3, 12, 0}, {0xB3, 10, 20}}));
  ch.midiBank = static_cast<int8_t>(200);
  ch.midiProgram = static_cast<int8_t>(255);
  ch.pan = 64;
  seq.SendChannelSetup(0);
  EXPECT_EQ(out->Take(), (Messages{{0xB3, 7, 90}})) << "bit 7 set means none; pan 64 is not sent";
}

TEST_F(TriggerFixture, PanicSilencesEveryChannel) {
  out->Take();
  seq.Panic();
  const Messages sent = out->Take();
  ASSERT_EQ(sent.size(), 16u);
  // Controller 120 with value 0 on each of the 16 MIDI channels.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(sent[c], (TShortMessage{static_cast<uint8_t>(0xB0 + c), 120, 0}));
}

}  // namespace
