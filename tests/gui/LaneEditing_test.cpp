// Editing the lanes of steps in the real program on an X server, with real mouse and keys:
// the small step wheels, the step editor's graph and keyboards, and the humanize dialog.
// What each did is read back from the loop that Ctrl+S saved.
#include "LoopOnX.h"

namespace {

using namespace loop_on_x;

std::vector<int> Sixteen(const std::function<int(int)>& value) {
  std::vector<int> values(16);
  for (int s = 0; s < 16; ++s) values[static_cast<size_t>(s)] = value(s);
  return values;
}

struct LaneEditingOnX : LoopOnX {
  void SetUp() override { TAMBORIX_REQUIRE_GUI_SERVER(); }
  void StartWith(const std::function<void(TSong&)>& fill = {}) {
    loop = app.Folder() / "edit.txp";
    ASSERT_NO_FATAL_FAILURE(WriteLoop(loop, fill));
    ASSERT_NO_FATAL_FAILURE(Start());
  }
  TWindow OpenEditor(at::TFxButton button) {
    Click(at::Fx(button));
    return app.WaitForWindow("^Piano$", 5s);
  }
};

// ---------------------------------------------------------------- small step wheels

// Channel 0 is selected when the program starts; step 4 is lit in channels 0 and 1.
struct TWheelCase {
  const char* name;
  bool alsoSelectChannel1;  // a right click on its select button adds it
  const char* heldKey;      // held through the drag ("ctrl": the whole row)
  int pixelsUp;             // the drag on channel 0's upper wheel of step 4
  std::function<int(int channel, int step)> panBefore, panAfter;
};

// The wheel's drag law: the knob moves by pixels x speed div 16, truncated toward zero,
// with speed 127 div 4 = 31 for pan: 20 px up is +38, 12 px down -23, 8 px up +15.
const TWheelCase kWheelCases[] = {
    {"OneStep", false, "", 20, [](int, int) { return 64; }, [](int c, int s) { return c == 0 && s == 4 ? 102 : 64; }},
    {"TwoChannelsSelected", true, "", -12, [](int c, int s) { return c == 1 && s == 4 ? 10 : 64; },
     [](int c, int s) { return c == 0 && s == 4 ? 41 : c == 1 && s == 4 ? 0 : 64; }},  // the other one stops at 0
    {"CtrlMovesTheWholeRow", false, "ctrl", 8, [](int c, int s) { return c == 0 ? s * 8 : 64; },
     [](int c, int s) { return c == 0 ? std::min(127, s * 8 + 15) : 64; }},
};

// Names the case in test listings (gtest would print its bytes).
void PrintTo(const TWheelCase& c, std::ostream* out) { *out << c.name; }

struct StepWheelOnX : LaneEditingOnX, ::testing::WithParamInterface<TWheelCase> {};

TEST_P(StepWheelOnX, DragOnTheUpperWheelOfALitStepTurnsItsPan) {
  const TWheelCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith([&](TSong& song) {
    for (int channel = 0; channel < 4; ++channel)
      for (int s = 0; s < 16; ++s) song.SetLane(channel, 1, LanePan, s, c.panBefore(channel, s));
  }));
  if (c.alsoSelectChannel1) Click(at::SelectButton(1), 3);
  Click(at::Fx(at::FxPanVolume));  // wheel mode 1: pan above volume
  const auto [x, y] = at::Wheel(0, 4, 0);
  DragHolding(window, {{x, y}, {x, y - c.pixelsUp / 2}, {x, y - c.pixelsUp}}, 1, c.heldKey);

  const nlohmann::json info = Save();
  for (int channel = 0; channel < 4; ++channel) {
    EXPECT_EQ(Lane(info, channel, 1, "pan", 64), Sixteen([&](int s) { return c.panAfter(channel, s); })) << channel;
    EXPECT_EQ(Lane(info, channel, 1, "volume", 100), Sixteen([](int) { return 100; })) << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StepWheelOnX, ::testing::ValuesIn(kWheelCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------- the step editor

TEST_F(LaneEditingOnX, GraphRightButtonLineWritesTheInterpolatedCutoffsAndFCyclesTheLane) {
  ASSERT_NO_FATAL_FAILURE(StartWith());
  Click(at::SelectButton(2), 3);  // channel 2 takes the copies
  const TWindow editor = OpenEditor(at::FxGraph);
  ASSERT_TRUE(editor) << app.Log();
  for (int i = 0; i < 5; ++i) window.Key("f");  // pan, volume, pitch, mix, resonance, cutoff
  // A straight line from step 0 at the top to step 15 at the bottom; the anchor stays at
  // step 0 while the pointer passes the middle, so the last position draws the whole line.
  DragHolding(editor, {at::GraphPoint(0, 0), at::GraphPoint(7, 100), at::GraphPoint(15, 151)}, 3);
  window.Key("f");  // round to pan again
  const auto [px, py] = at::GraphPoint(2, 0);
  editor.Click(px, py);
  app.Keep(editor.Grab(), "graph.png");

  const nlohmann::json info = Save();
  // Step i of the line lies at y_i = 151 + 151 (i - 15) div 15 and takes (151 - y_i) x 127 div 151.
  const std::vector<int> line = {127, 117, 109, 100, 92, 84, 75, 67, 58, 50, 42, 33, 25, 16, 8, 0};
  const std::vector<int> pan = Sixteen([](int s) { return s == 2 ? 127 : 64; });
  for (int channel : {0, 2}) {
    EXPECT_EQ(Lane(info, channel, 1, "cutoff", 0), line) << channel;
    EXPECT_EQ(Lane(info, channel, 1, "pan", 64), pan) << channel;
    EXPECT_EQ(Lane(info, channel, 1, "resonance", 0), Sixteen([](int) { return 0; })) << channel;
  }
  for (int channel : {1, 3}) {
    EXPECT_EQ(Lane(info, channel, 1, "cutoff", 0), Sixteen([](int) { return 0; })) << channel;
    EXPECT_EQ(Lane(info, channel, 1, "pan", 64), Sixteen([](int) { return 64; })) << channel;
  }
  EXPECT_EQ(StepMask(info, 0, 1), 0x1911);  // the graph switches no steps
}

TEST_F(LaneEditingOnX, GraphLineMovingBackRedrawsFromItsAnchor) {
  ASSERT_NO_FATAL_FAILURE(StartWith());
  const TWindow editor = OpenEditor(at::FxGraph);  // the pan lane
  ASSERT_TRUE(editor) << app.Log();
  // Pressed at step 2 on top, down to step 10 at the bottom, back to step 6 at y 100:
  // steps 3-6 lie on the second line, steps 7-10 keep the first one.
  DragHolding(editor, {at::GraphPoint(2, 0), at::GraphPoint(10, 151), at::GraphPoint(6, 100)}, 3);
  const nlohmann::json info = Save();
  EXPECT_EQ(Lane(info, 0, 1, "pan", 64), (std::vector<int>{64, 64, 127, 105, 84, 63, 42, 47, 31, 15, 0, 64, 64, 64, 64, 64}));
}

TEST_F(LaneEditingOnX, KeyboardDragSetsNotesAndSwitchesStepsOnAndCtrlDragTransposesTheRow) {
  ASSERT_NO_FATAL_FAILURE(StartWith());
  const TWindow editor = OpenEditor(at::FxKeyboard);
  ASSERT_TRUE(editor) << app.Log();
  // Steps 5, 6, 7 (off) get D5, E5 and G5: notes 62, 64, 67.
  DragHolding(editor, {at::WhiteKey(5, 5, 1), at::WhiteKey(6, 5, 2), at::WhiteKey(7, 5, 4)}, 1);
  nlohmann::json info = Save();
  EXPECT_EQ(StepMask(info, 0, 1), 0x1911 | 0xE0);
  std::vector<int> notes(16, 60);
  notes[5] = 62, notes[6] = 64, notes[7] = 67;
  EXPECT_EQ(Lane(info, 0, 1, "note", 60), notes);

  // With Ctrl, step 5 goes from D5 to F5 (+3) and every other step follows; none switches.
  DragHolding(editor, {at::WhiteKey(5, 5, 3)}, 1, "ctrl");
  app.Keep(editor.Grab(), "keyboards.png");
  info = Save();
  EXPECT_EQ(StepMask(info, 0, 1), 0x1911 | 0xE0);
  for (int& note : notes) note += 3;
  EXPECT_EQ(Lane(info, 0, 1, "note", 60), notes);
  EXPECT_EQ(Lane(info, 1, 1, "note", 60), Sixteen([](int) { return 60; }));

  // The right button switches steps off and gives them the channel's middle note (60).
  DragHolding(editor, {at::WhiteKey(6, 5, 5), at::WhiteKey(7, 4, 0)}, 3);
  info = Save();
  EXPECT_EQ(StepMask(info, 0, 1), 0x1911 | 0x20);
  notes[6] = notes[7] = 60;
  EXPECT_EQ(Lane(info, 0, 1, "note", 60), notes);
}

// ---------------------------------------------------------------- humanize

// The dialog's controls, in its pixels.
constexpr std::pair<int, int> kPitchBox = {160, 49};
std::pair<int, int> OkButton(const TWindow& dialog) {
  const TGeometry g = dialog.Geometry();
  return {g.width / 2, g.height - 28};
}

struct HumanizeOnX : LaneEditingOnX {
  nlohmann::json before;
  void SetUp() override {
    LaneEditingOnX::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(StartWith([](TSong& song) {
      for (int c = 0; c < 4; ++c)
        for (int s = 0; s < 16; ++s) song.SetLane(c, 1, LaneMix, s, 10);
    }));
    before = LoopInfo(loop);
    ASSERT_TRUE(before.is_object());
    Click(at::SelectButton(1));  // channel 1 alone
  }
  TWindow Ask() {
    EXPECT_TRUE(window.Focus());
    Type("alt+h");
    return app.WaitForWindow("^Humanize$", 5s);
  }
};

TEST_F(HumanizeOnX, OkChangesTheChosenLanesOfTheSelectedChannelWithinTheirRanges) {
  const TWindow dialog = Ask();
  ASSERT_TRUE(dialog) << app.Log();
  dialog.Click(kPitchBox.first, kPitchBox.second);  // pan, volume and now pitch; 25 percent
  const auto [ox, oy] = OkButton(dialog);
  dialog.Click(ox, oy);
  ASSERT_TRUE(app.WindowGone("^Humanize$"));

  const nlohmann::json info = Save();
  // Volume and pitch move by up to 25 % of their value, pan by up to 25 % of its range:
  // volume 100 + r - 25 (r < 50), pan 64 + r - 31 (r < 62), pitch 120 + r - 30 (r < 60).
  const std::vector<int> volume = Lane(info, 1, 1, "volume", 100), pan = Lane(info, 1, 1, "pan", 64),
                         pitch = Lane(info, 1, 1, "pitch", 120);
  int volumesChanged = 0, pansChanged = 0, pitchesChanged = 0;
  for (int s = 0; s < 16; ++s) {
    const auto i = static_cast<size_t>(s);
    if (s != 4 && s != 12 && s != 14) {  // steps that are off keep their values
      EXPECT_EQ(volume[i], 100) << s;
      EXPECT_EQ(pan[i], 64) << s;
      EXPECT_EQ(pitch[i], 120) << s;
      continue;
    }
    EXPECT_TRUE(volume[i] >= 75 && volume[i] <= 124) << s << ": volume " << volume[i];
    EXPECT_TRUE(pan[i] >= 33 && pan[i] <= 94) << s << ": pan " << pan[i];
    EXPECT_TRUE(pitch[i] >= 90 && pitch[i] <= 149) << s << ": pitch " << pitch[i];
    volumesChanged += volume[i] != 100;
    pansChanged += pan[i] != 64;
    pitchesChanged += pitch[i] != 120;
  }
  // Each stays put at a step with a chance of 1 in 50 to 62: all three, hardly ever.
  EXPECT_GT(volumesChanged, 0);
  EXPECT_GT(pansChanged, 0);
  EXPECT_GT(pitchesChanged, 0);
  EXPECT_EQ(Lane(info, 1, 1, "mix", 0), Lane(before, 1, 1, "mix", 0));
  EXPECT_EQ(StepMask(info, 1, 1), StepMask(before, 1, 1));
  for (int c : {0, 2, 3}) EXPECT_EQ(info.at("channels").at(c), before.at("channels").at(c)) << c;
}

TEST_F(HumanizeOnX, EscapeOrClosingTheDialogChangesNothing) {
  TWindow dialog = Ask();
  ASSERT_TRUE(dialog) << app.Log();
  dialog.Click(kPitchBox.first, kPitchBox.second);
  ASSERT_TRUE(dialog.Focus());
  Type("Escape");
  ASSERT_TRUE(app.WindowGone("^Humanize$"));
  dialog = Ask();
  ASSERT_TRUE(dialog) << app.Log();
  ASSERT_TRUE(dialog.Close());
  ASSERT_TRUE(app.WindowGone("^Humanize$"));

  EXPECT_EQ(Save().at("channels"), before.at("channels"));
}

}  // namespace
