// Start, stop, loop, pattern selection and MIDI clock sync.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/RecordingMidiOut.h"
#include "support/TestHost.h"

namespace {

struct TransportFixture : ::testing::Test {
  // Holds posted work until the test runs it with RunPending, and records posted messages.
  TQueueHost host;
  TScriptedDialogs dialogs;
  // Owned by the engine through the unique_ptr; kept here to read what was sent.
  TRecordingMidiOut* out = new TRecordingMidiOut;
  TEngine engine{host, dialogs, std::unique_ptr<TMidiOutput>(out)};
  TSong& song = engine.Song();
  TSequencer& seq = engine.Sequencer();
  TPlaylist& playlist = engine.Playlist();

  void SetUp() override {
    engine.CreateInitialSong();
    // Channel 0 plays note 36 + pattern number on step 0 of patterns 1..3.
    song.Channel(0).drumNote = 36;
    for (int p = 1; p <= 3; ++p) {
      song.SetStep(0, p, 0, 1);
      song.SetLane(0, p, LaneNote, 0, 60 + p);
    }
    seq.SelectEditedPattern(1);
  }
  int Step() {
    TSongLock lock(song.Lock());
    return seq.Step();
  }
  // Notes played by the next n steps.
  std::vector<int> Advance(int steps) {
    // Clears earlier output and steps directly, without the timer. Each note-on (status 0x9n)
    // becomes its pattern number, note minus 36.
    out->Take();
    for (int i = 0; i < steps; ++i) seq.StepAdvance();
    std::vector<int> notes;
    for (const auto& m : out->Take())
      if ((m.status & 0xF0) == 0x90) notes.push_back(m.data1 - 36);
    return notes;
  }
};

TEST_F(TransportFixture, StartingFromStepMinusOnePlaysStepZeroAtOnce) {
  seq.ToggleStart(TSender::StartButton);
  EXPECT_TRUE(seq.LoopTimer().Enabled());
  // 107 ms a step at the starting tempo, matching the 140 bpm case of the tempo test.
  EXPECT_EQ(seq.LoopTimer().Interval(), 107);
  EXPECT_TRUE(engine.Mixer().Clock().playing);
  ASSERT_GE(host.RunPending(), 1) << "the first tick comes without delay";
  EXPECT_EQ(Step(), 0);
  const auto sent = out->Take();
  ASSERT_FALSE(sent.empty());
  // Note 37 is drum note 36 plus one semitone from lane 61 of pattern 1, at velocity 100 on MIDI
  // channel 9.
  EXPECT_EQ(sent.back(), (TShortMessage{0x99, 37, 100}));
  seq.ToggleStart(TSender::StartButton);
  EXPECT_FALSE(seq.LoopTimer().Enabled());
  EXPECT_FALSE(engine.Mixer().Clock().playing);
  EXPECT_EQ(Step(), -1);
}

TEST_F(TransportFixture, ATickStillQueuedWhenTheClockStopsDoesNothing) {
  // The first tick is handed over at once; the clock stops before the user-interface
  // thread gets to run it.
  seq.ToggleStart(TSender::StartButton);
  seq.ToggleStart(TSender::MainWindow);
  out->Take();
  // Runs the tick that was queued before the stop; it must send nothing and leave the step at -1.
  host.RunPending(std::chrono::milliseconds(200));
  EXPECT_TRUE(out->Take().empty());
  EXPECT_EQ(Step(), -1);
}

TEST_F(TransportFixture, LeftClickStopRewindsAndSpaceStopKeepsThePosition) {
  for (int bar = 0; bar < 4; ++bar) playlist.SetPlaylistCell(1, bar + 1, true);
  seq.ToggleLoop();
  // 33 steps: two full 16-step bars and the first step of the third, so song position 2.
  Advance(16 * 2 + 1);
  {
    TSongLock lock(song.Lock());
    ASSERT_EQ(seq.SongPosition(), 2);
  }
  // Sets the mixer's copy to match, so the checks below show whether each stop keeps or clears it.
  engine.Mixer().Clock().songPosition = 2;
  seq.SetStartButtonDown(true);
  seq.StartButtonClick(TSender::MainWindow);
  seq.ToggleStart(TSender::MainWindow);  // space: pause
  EXPECT_EQ(seq.SongPosition(), 2);
  EXPECT_EQ(engine.Mixer().Clock().songPosition, 2);
  seq.ToggleStart(TSender::MainWindow);
  seq.ToggleStart(TSender::StartButton);  // left click: stop and rewind
  EXPECT_EQ(seq.SongPosition(), 0);
  EXPECT_EQ(engine.Mixer().Clock().songPosition, 0);
  EXPECT_EQ(Step(), -1);
}

TEST_F(TransportFixture, LoopWithEmptyPlaylistWalksPatternsAndReturnsToTheLoopBackRow) {
  seq.ToggleLoop();
  EXPECT_EQ(engine.Mixer().Clock().currentPattern, 1);
  std::vector<int> played;
  // Seven bars of 16 steps; step 0 of each bar gives that bar's pattern number.
  for (int bar = 0; bar < 7; ++bar) {
    const auto notes = Advance(16);
    ASSERT_EQ(notes.size(), 1u);
    played.push_back(notes[0]);
  }
  EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
}

TEST_F(TransportFixture, PlaylistLoopsBackToItsRow) {
  playlist.SetPlaylistCell(1, 1, true);
  playlist.SetPlaylistCell(2, 2, true);
  playlist.SetPlaylistCell(3, 4, true);  // bar 3; bar 2 is silent
  // Row 1 brings play back to the second bar after the fourth, so the order repeats 2, silent, 3.
  playlist.SetLoopBackRow(1);
  seq.ToggleLoop();
  std::vector<int> played;
  for (int bar = 0; bar < 7; ++bar) {
    const auto notes = Advance(16);
    played.push_back(notes.empty() ? 0 : notes[0]);
  }
  EXPECT_EQ(played, (std::vector<int>{1, 2, 0, 3, 2, 0, 3}));
}

TEST_F(TransportFixture, SelectingAPatternTakesEffectAtTheNextStep) {
  song.SetStep(0, 1, 5, 1);
  song.SetStep(0, 2, 5, 1);
  song.SetLane(0, 2, LaneNote, 5, 62);
  song.SetLane(0, 1, LaneNote, 5, 61);
  EXPECT_EQ(Advance(4), std::vector<int>{1});  // steps 0..3 of pattern 1
  // Switching after step 3 makes step 5 come from pattern 2 rather than pattern 1.
  seq.SelectEditedPattern(2);
  EXPECT_EQ(song.EditedPattern(), 2);
  EXPECT_EQ(engine.Mixer().Clock().currentPattern, 2);
  EXPECT_EQ(Advance(2), std::vector<int>{2}) << "step 5 comes from pattern 2";
}

TEST_F(TransportFixture, LoopOffReturnsToTheEditedPattern) {
  seq.ToggleLoop();
  Advance(20);
  seq.ToggleLoop();
  // Loop off clears the song position and leaves a pattern list holding only the edited pattern.
  EXPECT_EQ(seq.SongPosition(), -1);
  EXPECT_EQ(engine.Mixer().Clock().songPosition, -1);
  EXPECT_EQ(seq.PlayingPattern(), 1);
  EXPECT_EQ(engine.Mixer().Clock().patterns, [] { TPatternList l; l.Assign({1}); return l; }());
}

TEST_F(TransportFixture, AtMostOnePositionMessageIsQueued) {
  Advance(3);
  // Three steps post one position message while it is unhandled; after it is handled, the next
  // step posts again.
  EXPECT_EQ(host.Count(MsgPosition), 1);
  int shown = -2;
  seq.notify.ledPosition = [&](int step) { shown = step; };
  seq.HandlePositionMessage();
  EXPECT_EQ(shown, 2);
  Advance(1);
  EXPECT_EQ(host.Count(MsgPosition), 2);
}

TEST_F(TransportFixture, TempoSetsTimerIntervalAndStepLength) {
  // Interval is 60000 / bpm / 4 ms and step length is 44100 x 60 / bpm / 4 frames. At 10 bpm that
  // gives 1500 ms and 66150 frames, and at 500 bpm 30 ms and 1323 frames.
  struct Case { int bpm, interval; int64_t length; } cases[] = {{10, 1500, 66150}, {500, 30, 1323}, {140, 107, 4725}};
  for (const auto& c : cases) {
    // Cleared first, so each tempo change must mark the song modified again.
    song.SetModified(false);
    seq.SetTempo(c.bpm);
    EXPECT_EQ(seq.LoopTimer().Interval(), c.interval);
    EXPECT_EQ(song.StepLength(), c.length);
    EXPECT_TRUE(song.Modified());
  }
}

TEST_F(TransportFixture, MidiClockSyncCountsWhileStoppedAndStepsAfterStart) {
  seq.SetMidiInputSelection(1000);  // "-none-": nothing to open
  seq.SyncOptionClick();
  ASSERT_TRUE(seq.MidiSync());
  EXPECT_TRUE(dialogs.asked.empty());

  // MIDI status 248 is timing clock, 250 start, 251 continue and 252 stop.
  for (int i = 0; i < 7; ++i) seq.MidiSyncInput(248);
  EXPECT_EQ(seq.MidiClockCounter(), 7u);
  EXPECT_EQ(Step(), -1) << "clocks while stopped only count";

  seq.MidiSyncInput(250);
  // Start posts a transport message with 1; stop posts one with 0.
  EXPECT_EQ(host.Posted().back(), std::make_pair(int(MsgTransport), intptr_t(1)));
  seq.MidiSyncInput(248);
  EXPECT_EQ(Step(), 0) << "the first clock after start gives step 0";
  std::vector<int> steps;
  for (int i = 0; i < 12; ++i) {
    seq.MidiSyncInput(248);
    steps.push_back(Step());
  }
  // Six clocks a step: the first clock after start gives step 0, the sixth after it step 1, and
  // the twelfth step 2.
  EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}));

  seq.MidiSyncInput(252);
  EXPECT_EQ(host.Posted().back(), std::make_pair(int(MsgTransport), intptr_t(0)));
  for (int i = 0; i < 12; ++i) seq.MidiSyncInput(248);
  EXPECT_EQ(Step(), 2) << "stopped: clocks do not advance";
  seq.MidiSyncInput(251);
  seq.MidiSyncInput(248);
  // Continue plus one clock moves on from 2 to 3 at once.
  EXPECT_EQ(Step(), 3) << "continue keeps the step";
  seq.MidiSyncInput(0x7F90);  // anything else is ignored
  // A transport message of 0 stops play and resets the step.
  seq.HandleTransportMessage(0);
  EXPECT_EQ(Step(), -1);
  EXPECT_FALSE(engine.Mixer().Clock().playing);
}

TEST_F(TransportFixture, ModeSwitchStopsWithoutRewinding) {
  seq.ToggleLoop();
  // 17 steps put song position at 1.
  Advance(17);
  seq.ToggleStart(TSender::StartButton);
  seq.SetClockMode(TClockMode::Wav);
  EXPECT_FALSE(seq.StartButtonDown());
  EXPECT_FALSE(seq.LoopTimer().Enabled());
  EXPECT_EQ(seq.SongPosition(), 1);
  EXPECT_FALSE(seq.SyncOptionEnabled());
  // WAV mode: the step advance sends no MIDI.
  EXPECT_TRUE(Advance(16).empty());
  seq.SetClockMode(TClockMode::Midi);
  EXPECT_TRUE(seq.SyncOptionEnabled());
}

TEST_F(TransportFixture, NoneOutputSendsNothingAndFailsNothing) {
  engine.MidiOut().Close();
  // One past the device count selects no output, and opening it succeeds.
  seq.SetMidiOutputSelection(engine.MidiOut().DeviceCount() + 1);
  EXPECT_TRUE(seq.OpenMidiOutput());
  EXPECT_TRUE(Advance(16).empty());
  seq.SendChannelSetup(0);
  seq.Panic();
  EXPECT_TRUE(out->Take().empty());
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(TransportFixture, BufferLengthAndAheadGiveTheStreamingPositions) {
  TSoundOutput& output = engine.Output();
  const TMixer& mixer = engine.Mixer();
  output.SetBufferLengthMs(100);
  output.SetAheadMs(100);
  // Mixing runs in 4032-frame blocks. The buffer is two blocks at 4 bytes a frame, 8064 x 4 =
  // 32256. 100 ms ahead is 4410 frames, or 17640 bytes.
  EXPECT_EQ(mixer.MixBlock(), 4032);
  EXPECT_EQ(output.BufferBytes(), 32256u);
  EXPECT_EQ(output.AheadBytes(), 17640u);
  // Notifications sit half a buffer apart, moved back by the ahead bytes and wrapped: 32256 -
  // 17640 = 14616, and 16128 - 17640 + 32256 = 30744.
  EXPECT_EQ(output.NotificationPosition(0), 14616u);
  EXPECT_EQ(output.NotificationPosition(1), 30744u);
  output.SetAheadMs(0);
  EXPECT_EQ(output.NotificationPosition(0), 0u);
  EXPECT_EQ(output.NotificationPosition(1), 16128u);
  // Raising the ahead duration past the buffer drags the buffer along, and back.
  output.SetAheadMs(200);
  EXPECT_EQ(output.BufferLengthMs(), 200);
  output.SetBufferLengthMs(50);
  EXPECT_EQ(output.AheadMs(), 50);
  EXPECT_FALSE(output.Format().open);
  EXPECT_EQ(output.EffectiveLatencyFrames(), 0) << "nothing is kept while closed";
}

}  // namespace
