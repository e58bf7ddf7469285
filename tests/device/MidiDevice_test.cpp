// MIDI through a real JACK server: notes out, clock in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/Engine.h"
#include "support/JackProbe.h"
#include "support/Starvation.h"
#include "support/TestHost.h"

namespace {

using namespace std::chrono_literals;

// Each test gets a recording host, scripted dialogs and an engine with the initial song. The
// retried tests build a new engine inside every attempt, so a second try starts from a new song
// and sequencer.
struct MidiDeviceFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  std::unique_ptr<TEngine> engine;

  void SetUp() override {
    if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
    engine = std::make_unique<TEngine>(host, dialogs);
    engine->CreateInitialSong();
  }
  // Selects the output port whose name contains `fragment`.
  bool UseOutput(const std::string& fragment) {
    // Rescanning before reading the names lets the list include ports created just before the
    // call, such as the probe each test opens first.
    TMidiOutput& out = engine->MidiOut();
    out.Rescan();
    const int index = FindName(out.DeviceNames(), fragment);
    // Only an index of 1 or more counts as a found output port here. The input lookup in
    // StepsFollowAnExternalClock accepts 0.
    EXPECT_GE(index, 1) << "no output port named like " << fragment;
    if (index < 1) return false;
    engine->Sequencer().SetMidiOutputSelection(index);
    const bool opened = engine->Sequencer().OpenMidiOutput();
    // On failure, the message shows the last text the engine put up through the scripted dialogs,
    // if there was one.
    EXPECT_TRUE(opened) << (dialogs.asked.empty() ? "" : dialogs.asked.back());
    return opened;
  }
};

TEST_F(MidiDeviceFixture, TwoPatternLoopPlaysItsNotesOnTime) {
  // Timing and delivery depend on the server's cycles: a starved machine gets two more tries.
  RetryWhenStarved([&] {
    engine = std::make_unique<TEngine>(host, dialogs);
    engine->CreateInitialSong();
    // The probe's input port must exist before UseOutput rescans, or its name would not be in the
    // output list.
    TJackMidiProbeIn probe("probe-notes");
    if (!UseOutput("probe-notes")) return TStarvation{};
    TSong& song = engine->Song();
    // Channel 0: note 36 on MIDI channel 10 on every fourth step of pattern 1.
    // Channel 1: note 38 on MIDI channel 2, pan lane 100, on steps 4 and 12 of pattern 2.
    song.Channel(0).drumNote = 36;
    song.Channel(1).drumNote = 38;
    // midiChannel is zero-based. The value 1 shows up as status nibble 1 (0xB1, 0x91, 0x81) in the
    // expected bytes, while channel 0 keeps the initial song's channel, seen as nibble 9.
    song.Channel(1).midiChannel = 1;
    for (int s : {0, 4, 8, 12}) song.SetStep(0, 1, s, 1);
    for (int s : {4, 12}) {
      song.SetStep(1, 2, s, 1);
      song.SetLane(1, 2, LanePan, s, 100);
    }
    TSequencer& seq = engine->Sequencer();
    // Loop mode keeps the two patterns repeating, so the wait below is bounded only by the message
    // count and the 6 s deadline.
    seq.ToggleLoop();
    seq.ToggleStart(TSender::StartButton);
    // 32 steps at 107 ms; wait for the 32nd step's note (step 12 of pattern 2 is the last one).
    const auto deadline = std::chrono::steady_clock::now() + 6s;
    while (std::chrono::steady_clock::now() < deadline && probe.Received().size() < 15) std::this_thread::sleep_for(10ms);
    // Playback stops once 15 messages arrived or the deadline passed. The 150 ms sleep that
    // follows gives later messages time to reach the probe.
    seq.ToggleStart(TSender::StartButton);
    std::this_thread::sleep_for(150ms);

    // Each note is preceded by controller 10 on its channel: value 64 where no pan lane is set,
    // and the lane's 100 for channel 1. The previous note's note-off (0x8n, velocity 100) comes
    // before the next controller on the same channel.
    std::vector<std::vector<unsigned char>> expected = {
        {0xB9, 10, 64}, {0x99, 36, 100},
        {0x89, 36, 100}, {0xB9, 10, 64}, {0x99, 36, 100},
        {0x89, 36, 100}, {0xB9, 10, 64}, {0x99, 36, 100},
        {0x89, 36, 100}, {0xB9, 10, 64}, {0x99, 36, 100},
        {0xB1, 10, 100}, {0x91, 38, 100},
        {0x81, 38, 100}, {0xB1, 10, 100}, {0x91, 38, 100},
    };
    const auto received = probe.Received();
    EXPECT_GE(received.size(), expected.size());
    // The early return also guards the loops below, which index received and noteOns by position.
    if (received.size() < expected.size()) return TStarvation{};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(received[i].bytes, expected[i]) << "message " << i;

    // Note-ons of pattern 1 are four steps apart: 4 x 107 ms.
    std::vector<double> gaps;
    std::vector<std::chrono::steady_clock::time_point> noteOns;
    for (const auto& r : received)
      if ((r.bytes[0] & 0xF0) == 0x90) noteOns.push_back(r.at);
    for (size_t i = 1; i < 4; ++i)
      gaps.push_back(std::chrono::duration<double, std::milli>(noteOns[i] - noteOns[i - 1]).count());
    // 428 ms is 4 steps of 107 ms. Each gap may be off by 25 ms.
    for (double gap : gaps) EXPECT_NEAR(gap, 428.0, 25.0);
    // Pattern 2's first note (its step 4) comes 8 steps after pattern 1's last (step 12).
    const double barGap = std::chrono::duration<double, std::milli>(noteOns[4] - noteOns[3]).count();
    // 856 ms is 8 steps of 107 ms: 4 steps from step 12 to the end of pattern 1, plus 4 into
    // pattern 2.
    EXPECT_NEAR(barGap, 856.0, 30.0);
    return TStarvation{};
  });
}

TEST_F(MidiDeviceFixture, StepsFollowAnExternalClock) {
  RetryWhenStarved([&] {
    engine = std::make_unique<TEngine>(host, dialogs);
    engine->CreateInitialSong();
    // The probe owns an output port that the engine's MIDI input will read clock bytes from.
    TJackMidiProbeOut clock("probe-clock");
    TSequencer& seq = engine->Sequencer();
    TMidiInput& in = engine->MidiIn();
    in.Rescan();
    const int index = FindName(in.DeviceNames(), "probe-clock");
    EXPECT_GE(index, 0);
    if (index < 0) return TStarvation{};
    seq.SetMidiInputSelection(index);
    // The first SyncOptionClick opens the selected input, as the IsOpen check shows. The call at
    // the end of the test closes it again.
    seq.SyncOptionClick();
    EXPECT_TRUE(in.IsOpen()) << (dialogs.asked.empty() ? "" : dialogs.asked.back());
    if (!in.IsOpen()) return TStarvation{};

    // Step and clock counter are both read under the song lock.
    auto step = [&] {
      TSongLock lock(engine->Song().Lock());
      return seq.Step();
    };
    auto counter = [&] {
      TSongLock lock(engine->Song().Lock());
      return seq.MidiClockCounter();
    };
    // Sends one message and waits until the clock counter (or transport) has seen it.
    auto send = [&](unsigned char byte) {
      const auto before = counter();
      const auto posted = host.Posted().size();
      clock.Send({byte});
      const auto deadline = std::chrono::steady_clock::now() + 1s;
      while (std::chrono::steady_clock::now() < deadline) {
        if (byte == 248 ? counter() != before : host.Posted().size() != posted) return;
        std::this_thread::sleep_for(1ms);
      }
      ADD_FAILURE() << "message " << int(byte) << " did not arrive";
    };

    for (int i = 0; i < 4; ++i) send(248);
    EXPECT_EQ(step(), -1) << "clocks while stopped only count";
    send(250);
    std::vector<int> steps;
    // Six clocks make one step. Sample k is taken right after clock 6k+1 following start, giving
    // step k mod 16. That is 0 to 15 and then 0 again at the 97th clock, 17 samples in all.
    for (int i = 0; i < 6 * 17; ++i) {
      send(248);
      if (i % 6 == 0) steps.push_back(step());
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));
    // After stop, 12 more clocks leave the step where the loop above left it. That is 0, because
    // clocks 98 to 102 did not reach the next step.
    send(252);
    for (int i = 0; i < 12; ++i) send(248);
    EXPECT_EQ(step(), 0);
    send(251);
    send(248);
    EXPECT_EQ(step(), 1) << "continue keeps the step and advances at the first clock";
    seq.SyncOptionClick();
    EXPECT_FALSE(in.IsOpen());
    return TStarvation{};
  });
}

TEST_F(MidiDeviceFixture, NoneOutputSendsNothing) {
  TJackMidiProbeIn probe("probe-none");
  TSequencer& seq = engine->Sequencer();
  engine->MidiOut().Rescan();
  // DeviceCount() + 1 is the selection this test uses for the none output. Opening it still
  // reports success.
  seq.SetMidiOutputSelection(engine->MidiOut().DeviceCount() + 1);
  EXPECT_TRUE(seq.OpenMidiOutput());
  engine->Song().Channel(0).drumNote = 36;
  engine->Song().SetStep(0, 1, 0, 1);
  seq.ToggleStart(TSender::StartButton);
  std::this_thread::sleep_for(300ms);
  // Channel setup and panic are sent as well, so the empty probe covers those messages as well as
  // the played note.
  seq.SendChannelSetup(0);
  seq.Panic();
  seq.ToggleStart(TSender::StartButton);
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(probe.Received().empty());
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(MidiDeviceFixture, DeviceRulesAndTexts) {
  TMidiOutput& out = engine->MidiOut();
  // Both -2 and DeviceCount() are rejected. -1 is accepted below and names the program's own port,
  // "Tamborix".
  EXPECT_THROW(out.SetDeviceID(-2), EmidioutputError);
  EXPECT_THROW(out.SetDeviceID(out.DeviceCount()), EmidioutputError);
  try {
    out.SetProductName("no such port");
    ADD_FAILURE();
  } catch (const EmidioutputError& e) {
    // The exact error texts are checked, including the capital D here and the trailing space of
    // the input error.
    EXPECT_STREQ(e.what(), "MIDI output Device no such port not installed");
  }
  out.SetDeviceID(-1);
  EXPECT_EQ(out.ProductName(), "Tamborix");
  ASSERT_TRUE(out.Open()) << out.LastErrorText();
  try {
    // The device ID cannot be changed while the output is open, even to the value it already has.
    out.SetDeviceID(-1);
    ADD_FAILURE();
  } catch (const EmidioutputError& e) {
    EXPECT_STREQ(e.what(), "Change to DeviceID while device was open");
  }
  // The program's own port is visible to other programs while open.
  TMidiInput listener;
  EXPECT_GE(FindName(listener.DeviceNames(), "Tamborix"), 0);
  EXPECT_TRUE(out.Close());
  // A second Close on an already closed output returns false.
  EXPECT_FALSE(out.Close());
  out.PutShort(0x90, 36, 100);  // closed: nothing happens

  TMidiInput& in = engine->MidiIn();
  EXPECT_THROW(in.SetDeviceID(in.DeviceCount()), EMidiInputError);
  try {
    in.SetProductName("nothing");
    ADD_FAILURE();
  } catch (const EMidiInputError& e) {
    EXPECT_STREQ(e.what(), "MIDI Input Device nothing not installed ");
  }
  // Every listed output name is at most 31 characters long.
  for (const auto& name : out.DeviceNames()) EXPECT_LE(name.size(), 31u);
}

}  // namespace
