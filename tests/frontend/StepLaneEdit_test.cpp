/*
 * Tests the step-lane editing rules. UpdateLane writes a value to one step or a whole sixteen-step
 * row of the edited channel, and carries the change to selected channels: by the same delta for
 * the wheel, by copy for the graph editor. The graph and keyboard helpers map pixels to values,
 * lines of steps and notes. ApplyKeyboardPoint sets, clears or transposes notes. KeyboardPreviewOf
 * derives a preview's volume, pitch and pan. The fixture reads lanes from the song's edited
 * pattern.
 */
#include "frontend/StepLaneEdit.h"

#include <gtest/gtest.h>

namespace {

// Four channels, none selected and the song unmodified, so each test chooses its own selection and
// can check the modified flag.
class LaneUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    while (song.ChannelCount() < 4) song.AddChannel();
    for (int c = 0; c < song.ChannelCount(); ++c) song.Channel(c).selected = false;
    song.SetModified(false);
    pattern = song.EditedPattern();
  }
  int Lane(int channel, TLane lane, int step) const { return song.GetLane(channel, pattern, lane, step); }
  TSong song;
  int pattern = 1;
};

// Channel 1 goes from 40 to 50, a delta of 10. Channel 3 is selected and gets the same delta, 120
// + 10, clamped to 127. Untouched steps keep the default of 64.
TEST_F(LaneUpdateTest, WheelMovesTheEditedStepOfTheEditedAndSelectedChannelsByOneDelta) {
  song.SetLane(1, pattern, LanePan, 5, 40);
  song.SetLane(3, pattern, LanePan, 5, 120);
  song.Channel(3).selected = true;
  song.SetModified(false);
  const TLaneUpdate update = UpdateLane(song, {1, 5, LanePan, false}, 50, TLaneSender::Wheel);
  EXPECT_EQ(Lane(1, LanePan, 5), 50);
  EXPECT_EQ(Lane(3, LanePan, 5), 127);  // 120 + 10, clamped
  EXPECT_EQ(Lane(0, LanePan, 5), 64);   // neither edited nor selected
  EXPECT_EQ(Lane(1, LanePan, 4), 64);   // other steps stay
  EXPECT_EQ(update.channels, (std::vector<int>{3, 1}));  // last to first
  EXPECT_EQ(update.firstStep, 5);
  EXPECT_EQ(update.lastStep, 5);
  EXPECT_TRUE(song.Modified());
}

// The row flag applies to all sixteen steps. The value 12 at step 4, which holds 32, means a delta
// of -20, clamped at 0.
TEST_F(LaneUpdateTest, LineCursorMovesAllSixteenStepsClampedToTheLane) {
  for (int s = 0; s < 16; ++s) song.SetLane(0, pattern, LaneVolume, s, s * 8);
  UpdateLane(song, {0, 4, LaneVolume, true}, 32 - 20, TLaneSender::Wheel);  // delta -20
  for (int s = 0; s < 16; ++s) EXPECT_EQ(Lane(0, LaneVolume, s), std::max(0, s * 8 - 20)) << s;
  // Pitch goes up to 240, not 127.
  UpdateLane(song, {0, 0, LanePitch, true}, 235, TLaneSender::Wheel);  // 120 -> 235
  EXPECT_EQ(Lane(0, LanePitch, 15), 235);
  UpdateLane(song, {0, 0, LanePitch, true}, 300, TLaneSender::Wheel);
  EXPECT_EQ(Lane(0, LanePitch, 9), 240);
}

// Selected channels take the edited channel's value, not its delta. For the row, step 7 moves 100
// to 110, a delta of +10, so each other step s becomes 20 + s, and channel 2 copies the whole row.
TEST_F(LaneUpdateTest, GraphEditorMovesItsChannelAndSelectedChannelsCopyIt) {
  song.SetLane(2, pattern, LaneCutoff, 7, 90);
  for (int s = 0; s < 16; ++s) song.SetLane(0, pattern, LaneCutoff, s, 10 + s);
  song.Channel(2).selected = true;
  UpdateLane(song, {0, 7, LaneCutoff, false}, 100, TLaneSender::GraphEditor);
  EXPECT_EQ(Lane(0, LaneCutoff, 7), 100);
  EXPECT_EQ(Lane(2, LaneCutoff, 7), 100);  // copied, not moved by the delta
  EXPECT_EQ(Lane(2, LaneCutoff, 6), 0);
  UpdateLane(song, {0, 7, LaneCutoff, true}, 110, TLaneSender::GraphEditor);  // +10 to the row
  for (int s = 0; s < 16; ++s) {
    const int want = s == 7 ? 110 : 20 + s;
    EXPECT_EQ(Lane(0, LaneCutoff, s), want) << s;
    EXPECT_EQ(Lane(2, LaneCutoff, s), want) << s;
  }
}

// Rejected targets: channel -1, channel one past the last, step 16, and the note lane. None of
// them sets the modified flag.
TEST_F(LaneUpdateTest, OutOfRangeTargetsWriteNothing) {
  song.SetModified(false);
  for (const TLaneTarget& t : {TLaneTarget{-1, 0, LanePan, false}, TLaneTarget{song.ChannelCount(), 0, LanePan, false},
                               TLaneTarget{0, 16, LanePan, false}, TLaneTarget{0, 0, LaneNote, false}})
    EXPECT_TRUE(UpdateLane(song, t, 3, TLaneSender::Wheel).channels.empty());
  EXPECT_FALSE(song.Modified());
}

// A pitch readout is (value - 120) / 10 semitones, for example 105 gives -1.5. The octave is the
// note / 12, so 70 is A# in octave 5.
TEST(StepLaneEdit, Readouts) {
  EXPECT_EQ(LaneReadout(LanePan, 64), "pan 64");
  EXPECT_EQ(LaneReadout(LaneVolume, 100), "vol 100");
  EXPECT_EQ(LaneReadout(LanePitch, 105), "pitch -1.5");
  EXPECT_EQ(LaneReadout(LanePitch, 120), "pitch 0");
  EXPECT_EQ(LaneReadout(LanePitch, 240), "pitch 12");
  EXPECT_EQ(LaneReadout(LanePitch, 0), "pitch -12");
  EXPECT_EQ(LaneReadout(LanePitch, 121), "pitch 0.1");
  EXPECT_EQ(LaneReadout(LanePitch, 119), "pitch -0.1");
  EXPECT_EQ(LaneReadout(LaneMix, 7), "mix 7");
  EXPECT_EQ(NoteName(60), "C5");
  EXPECT_EQ(NoteName(0), "C0");
  EXPECT_EQ(NoteName(70), "A#5");
}

// Height 0 gives the lane's maximum, and 151 or more gives 0, so 75 of 240 gives 120.
TEST(StepLaneEdit, GraphValuesAndLines) {
  EXPECT_EQ(GraphValueAt(0, 127), 127);
  EXPECT_EQ(GraphValueAt(151, 127), 0);
  EXPECT_EQ(GraphValueAt(200, 127), 0);
  EXPECT_EQ(GraphValueAt(-5, 127), 127);
  EXPECT_EQ(GraphValueAt(75, 240), 120);
  EXPECT_EQ(GraphBarTop(127, 127), -1);
  EXPECT_EQ(GraphBarTop(0, 127), 151);

  // Step 2 at the top to step 10 at the bottom: a ramp over steps 3..10 ending at y 150.
  const auto line = GraphLine(2, 0, 10, 150);
  // The line runs from the step after the anchor to the pointer's step. For step 3, y is 150 + 150
  // * (-7) / 8, which integer division makes 150 - 131 = 19.
  ASSERT_EQ(line.size(), 8u);
  EXPECT_EQ(line.front().step, 3);
  EXPECT_EQ(line.front().y, 150 + 150 * (3 - 10) / 8);
  EXPECT_EQ(line.back().step, 10);
  EXPECT_EQ(line.back().y, 150);
  // Backwards, and within the anchor's column only the pointer.
  const auto back = GraphLine(10, 0, 8, 40);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].step, 9);
  EXPECT_EQ(back[0].y, 20);
  EXPECT_EQ(back[1].step, 8);
  const auto same = GraphLine(4, 10, 4, 90);
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].y, 90);
}

TEST(StepLaneEdit, KeyboardNotesAndMarks) {
  // Each case gives x and the height above the box's bottom. Each octave spans 56 pixels, so 56 *
  // 5 above the bottom is C5 in any column.
  const int h = kKeyboardBoxHeight;
  const struct {
    int x, above, note;
  } cases[] = {
      {12, 0, 0},      {12, 8, 2},        {12, 55, 11},  // white keys C, D, B (right part of the column)
      {3, 6, 1},       {3, 14, 3},        {3, 22, 4},    // C#, D#, and E between the black keys
      {8, 30, 6},      {9, 30, 5},        {3, 46, 10},   // F# only in the left 9 pixels, A#
      {3, 56 * 5, 60}, {20, 56 * 5 + 1, 60},             // C5, whatever the column
      {3, 56 * 11, 127}, {3, -10, 0},                    // clamped
  };
  for (const auto& c : cases) EXPECT_EQ(KeyboardNoteAt(c.x, h - c.above, h), c.note) << c.x << " " << c.above;
  // Kind 3 marks (such as note 61's) are skipped. Every other mark's middle, at top + 4, must hit
  // its own note at x 12.
  for (int note = 0; note < 128; ++note) {
    const TNoteMark mark = NoteMarkOf(note, h);
    // The mark sits 8 pixels above its key's bottom, so the key under its middle is the note.
    if (mark.kind != 3) {
      EXPECT_EQ(KeyboardNoteAt(12, mark.top + 4, h), note) << note;
    }
  }
  EXPECT_EQ(NoteMarkOf(60, h).top, h - 5 * 56 - 0 - 8);
  EXPECT_EQ(NoteMarkOf(61, h).kind, 3);
}

// The left button switches step 3 on and sets note 67 on the edited channel and the selected one,
// listed 2 then 0. The right button switches the step off and writes each channel's middle note,
// 60 by default for channel 0.
TEST_F(LaneUpdateTest, KeyboardPointsSetNotesSwitchStepsAndTranspose) {
  song.Channel(2).selected = true;
  song.Channel(2).middleNote = 48;
  TKeyboardEdit edit = ApplyKeyboardPoint(song, {0, 3, 67, false, false});
  EXPECT_TRUE(edit.switchedOn);
  EXPECT_EQ(edit.channels, (std::vector<int>{2, 0}));
  for (int c : {0, 2}) {
    EXPECT_EQ(song.GetStep(c, pattern, 3), 1);
    EXPECT_EQ(Lane(c, LaneNote, 3), 67);
  }
  // The right button switches off and writes each channel's own middle note.
  ApplyKeyboardPoint(song, {0, 3, 99, true, false});
  EXPECT_EQ(song.GetStep(0, pattern, 3), 0);
  EXPECT_EQ(Lane(0, LaneNote, 3), 60);
  EXPECT_EQ(Lane(2, LaneNote, 3), 48);

  // Transposing: +5 everywhere, capped at 123, steps not switched.
  song.Channel(2).selected = false;
  song.SetLane(0, pattern, LaneNote, 9, 121);
  // The transpose flag uses the difference from step 3's note: 65 - 60 = +5 on every step, so 121
  // becomes 126, capped at 123. Repeating it gives a delta of 0.
  edit = ApplyKeyboardPoint(song, {0, 3, 65, false, true});
  EXPECT_FALSE(edit.switchedOn);
  EXPECT_EQ(song.GetStep(0, pattern, 3), 0);
  EXPECT_EQ(Lane(0, LaneNote, 3), 65);
  EXPECT_EQ(Lane(0, LaneNote, 0), 65);
  EXPECT_EQ(Lane(0, LaneNote, 9), 123);
  EXPECT_TRUE(ApplyKeyboardPoint(song, {0, 3, 65, false, true}).channels.empty());  // no change, no writes
}

// Volume is the channel volume times the step volume, scaled so 12700 maps to 65536: 50 × 100
// gives 5000 * 65536 / 12700. Cents are 100 × (note - middle note), for example 48 - 60 gives
// -1200.
TEST_F(LaneUpdateTest, KeyboardPreviewTakesStepVolumeChannelPanAndNoteDistance) {
  TChannel& channel = song.Channel(1);
  channel.volume = 127;
  channel.pan = 30;
  channel.middleNote = 60;
  song.SetLane(1, pattern, LaneVolume, 4, 100);
  TNotePreview preview = KeyboardPreviewOf(channel, pattern, 4, 67);
  EXPECT_EQ(preview.volume, 12700 * 65536 / 12700);  // 127 x 100 reaches the cap: unity
  EXPECT_EQ(preview.cents, 700);
  EXPECT_EQ(preview.pan, 30);
  channel.volume = 50;
  preview = KeyboardPreviewOf(channel, pattern, 4, 48);
  EXPECT_EQ(preview.volume, 5000 * 65536 / 12700);
  EXPECT_EQ(preview.cents, -1200);
}

}  // namespace
