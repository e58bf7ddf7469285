// Edits made through the window while the loop plays into the JACK server are all in the
// loop that Ctrl+S then saves: the mixer reading the pattern records never undoes a write
// the window made, however often it passes the edited steps.
#include <algorithm>
#include <thread>

#include "LoopOnX.h"
#include "support/JackCapture.h"
#include "support/JackProbe.h"

namespace {

using namespace loop_on_x;

// A small step wheel turned by a vertical drag: pixels x (lane maximum div 4) div 16.
int Turned(int start, int pixelsUp, int maximum) { return std::clamp(start + pixelsUp * (maximum / 4) / 16, 0, maximum); }

bool Sounding(const std::vector<float>& samples) {
  return std::any_of(samples.begin(), samples.end(), [](float v) { return v != 0.0f; });
}

struct EditsWhilePlaying : LoopOnX {
  void SetUp() override {
    TAMBORIX_REQUIRE_GUI_SERVER();
    if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
    loop = app.Folder() / "playing.txp";
    ASSERT_NO_FATAL_FAILURE(WriteLoop(loop));
  }
  void Drag(std::pair<int, int> from, int pixelsUp) {
    const auto [x, y] = from;
    DragHolding(window, {{x, y}, {x, y - pixelsUp}}, 1);
  }
};

TEST_F(EditsWhilePlaying, EveryLaneEditMadeDuringPlaybackIsSaved) {
  const std::optional<int> output = JackOutputIndex();
  ASSERT_TRUE(output) << "no JACK output among the program's sound outputs";
  ASSERT_NO_FATAL_FAILURE(Start(output));
  TJackCapture capture;
  ASSERT_TRUE(capture.Ok());
  ASSERT_TRUE(WaitFor([&] { return capture.Connect("Tamborix:outport 0", "Tamborix:outport 1"); }, 5s)) << app.Log();
  window.Key("space");
  capture.Record(true);
  ASSERT_TRUE(WaitFor([&] { return Sounding(capture.Samples()); }, 5s)) << "the loop does not play\n" << app.Log();
  capture.Record(false);

  // Every lane of every lit step, one drag each, while the pattern goes round (2 s a turn):
  // pan and volume in wheel mode 1, pitch and mix in wheel mode 2. A press on another
  // channel's wheel selects that channel alone, so each drag edits one channel.
  struct TEdit {
    int channel, step, lane, pixelsUp;
  };
  std::vector<TEdit> edits;
  int k = 0;
  for (int c = 0; c < 4; ++c)
    for (int s : kLitSteps[static_cast<size_t>(c)]) {
      edits.push_back({c, s, LanePan, 4 + k});
      edits.push_back({c, s, LaneVolume, -3 - k % 5});
      edits.push_back({c, s, LanePitch, 2 + k % 7});
      edits.push_back({c, s, LaneMix, 6 + k});
      ++k;
    }
  Click(at::Fx(at::FxPanVolume));
  for (const TEdit& e : edits)
    if (e.lane == LanePan || e.lane == LaneVolume) Drag(at::Wheel(e.channel, e.step, e.lane == LaneVolume), e.pixelsUp);
  Click(at::Fx(at::FxPitchMix));
  for (const TEdit& e : edits)
    if (e.lane == LanePitch || e.lane == LaneMix) Drag(at::Wheel(e.channel, e.step, e.lane == LaneMix), e.pixelsUp);
  Click(at::Fx(at::FxPitchMix));  // wheel mode 0 again

  // Steps switched on by clicks; channel 2's resonance drawn flat in the graph editor
  // (graph y 40 of 151 is 111 x 127 div 151 = 93); notes D5 and E5 (62, 64) set on its
  // steps 10 and 11 with the keyboards, which switches them on.
  for (int s : {6, 7}) Click(at::Step(2, s));  // which also selects channel 2 alone
  Click(at::Fx(at::FxGraph));
  const TWindow editor = app.WaitForWindow("^Piano$", 5s);
  ASSERT_TRUE(editor) << app.Log();
  for (int i = 0; i < 4; ++i) window.Key("f");
  std::vector<std::pair<int, int>> flat;
  for (int s = 0; s < 16; ++s) flat.push_back(at::GraphPoint(s, 40));
  DragHolding(editor, flat, 1);
  Click(at::Fx(at::FxKeyboard));
  DragHolding(editor, {at::WhiteKey(10, 5, 1), at::WhiteKey(11, 5, 2)}, 1);
  Click(at::Fx(at::FxKeyboard));  // closes the editor
  EXPECT_TRUE(app.WindowGone("^Piano$"));

  TJackCapture after;
  ASSERT_TRUE(after.Connect("Tamborix:outport 0", "Tamborix:outport 1"));
  after.Record(true);
  std::this_thread::sleep_for(1s);
  after.Record(false);
  EXPECT_TRUE(Sounding(after.Samples())) << "the loop stopped playing during the edits";

  const nlohmann::json info = Save();
  for (int c = 0; c < 4; ++c)
    for (int l : {LanePan, LaneVolume, LanePitch, LaneMix, LaneResonance}) {
      const TLaneInfo& lane = kLaneTable[static_cast<size_t>(l)];
      std::vector<int> expected(16, lane.defaultValue);
      for (const TEdit& e : edits)
        if (e.channel == c && e.lane == l)
          expected[static_cast<size_t>(e.step)] = Turned(lane.defaultValue, e.pixelsUp, lane.maxValue);
      if (c == 2 && l == LaneResonance) expected.assign(16, 93);
      EXPECT_EQ(Lane(info, c, 1, lane.name, lane.defaultValue), expected) << "channel " << c << " " << lane.name;
    }
  EXPECT_EQ(StepMask(info, 2, 1), (1 << 2) | (1 << 4) | (1 << 6) | (1 << 7) | (1 << 9) | (1 << 10) | (1 << 11));
  std::vector<int> notes(16, 60);
  notes[10] = 62, notes[11] = 64;
  EXPECT_EQ(Lane(info, 2, 1, "note", 60), notes);
}

}  // namespace
