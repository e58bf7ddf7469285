#pragma once
// The real program on an X server with a loop of its own: starting it, saving with Ctrl+S
// and reading the lanes of the saved loop back through tamborix-cli.
#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "support/PlayedSound.h"
#include "support/XDriver.h"

namespace loop_on_x {

using namespace xdriver;

// Where things are in the main window and the step editor with the Default style, in
// window pixels.
namespace at {
// A channel row's step cells: 16 pixels a step, rows 30 pixels apart.
constexpr int kCellsLeft = 127, kCellsTop = 140, kRowPitch = 30;
// The middle of a lit step's upper (lane row 0) or lower (1) small wheel.
inline std::pair<int, int> Wheel(int channel, int step, int laneRow) {
  return {kCellsLeft + 16 * step + 8, kCellsTop + kRowPitch * channel + 13 * laneRow + 6};
}
inline std::pair<int, int> Step(int channel, int step) { return {kCellsLeft + 16 * step + 8, kCellsTop + kRowPitch * channel + 13}; }
inline std::pair<int, int> SelectButton(int channel) { return {113, 153 + kRowPitch * channel}; }
// The four FX buttons of the remote panel: pan/volume wheels, pitch/mix wheels, graph, keyboard.
enum TFxButton { FxPanVolume, FxPitchMix, FxGraph, FxKeyboard };
inline std::pair<int, int> Fx(TFxButton button) {
  constexpr int x[] = {218, 240, 263, 287};
  return {x[button], 107};
}
// The step editor ("Piano"): its graph and keyboards sit one pixel below its top edge.
constexpr int kEditorPanelTop = 1;
// The keyboards are 584 pixels high, scrolled up by 216 when the editor opens.
constexpr int kKeyboardsHeight = 584, kKeyboardsScroll = 216;
// A point on a graph column at graph height y (0 top .. 151 bottom).
inline std::pair<int, int> GraphPoint(int step, int y) { return {16 * step + 8, kEditorPanelTop + y}; }
// A point on a white key of a step's keyboard: octave and white key (0 C .. 6 B), in the
// right part of the column where no black key reaches.
inline std::pair<int, int> WhiteKey(int step, int octave, int whiteKey) {
  const int aboveBottom = octave * 56 + whiteKey * 8 + 4;
  return {16 * step + 12, kEditorPanelTop + kKeyboardsHeight - aboveBottom - kKeyboardsScroll};
}
}  // namespace at

// The steps on in pattern 1 of that loop, channel by channel.
inline const std::vector<std::vector<int>> kLitSteps = {{0, 4, 8, 11, 12}, {4, 12, 14}, {2, 4, 9}, {1, 13}};

// Writes a loop made in code: noise samples a.wav and b.wav on channels 0 and 1 (beside
// the loop), steps on in pattern 1, 120 BPM; `fill` changes what else it wants.
inline void WriteLoop(const fs::path& path, const std::function<void(TSong&)>& fill = {}) {
  played::WriteNoise(path.parent_path() / "a.wav", 3000, 1, 9000);
  played::WriteNoise(path.parent_path() / "b.wav", 2000, 2, 7000);
  played::WriteLoopMadeBy(path, [&](TEngine& engine) {
    TSong& song = engine.Song();
    song.Channel(0).sampleFileName = "a.wav";
    song.Channel(1).sampleFileName = "b.wav";
    for (size_t c = 0; c < kLitSteps.size(); ++c)
      for (int s : kLitSteps[c]) song.SetStep(static_cast<int>(c), 1, s, 1);
    engine.Sequencer().SetTempo(120);
    song.StoreEditedPattern(1);
    if (fill) fill(song);
  });
}

// A lane's sixteen values in one pattern of a channel of a loop's description; lanes
// at their defaults are left out of the description and come back as `defaultValue`.
inline std::vector<int> Lane(const nlohmann::json& info, int channel, int pattern, const std::string& lane,
                             int defaultValue) {
  std::vector<int> values(16, defaultValue);
  for (const auto& p : info.at("channels").at(static_cast<size_t>(channel)).at("patterns"))
    if (p.at("pattern") == pattern)
      for (const auto& pair : p.at("lanes").at(lane)) values.at(pair.at(0).get<size_t>()) = pair.at(1).get<int>();
  return values;
}

struct LoopOnX : ::testing::Test {
  TAppRun app;
  fs::path loop;
  TWindow window;

  // Settings of a first run; the sound goes nowhere unless an output is given.
  void WriteSettings(std::optional<int> output = std::nullopt) {
    fs::create_directories(app.Folder() / "config" / "Tamborix");
    std::ofstream ini(app.Folder() / "config" / "Tamborix" / "Tamborix.conf");
    ini << "[TX SETTINGS]\nSplash Screen=0\nDS Driver=" << (output ? *output : 99) << "\nWindowX=40\nWindowY=40\n";
  }

  // Starts the program on `loop` and waits until its window shows it, focused.
  void Start(std::optional<int> output = std::nullopt) {
    WriteSettings(output);
    ASSERT_TRUE(app.Start({loop.string(), "/NoSplash"}));
    window = app.WaitForWindow("^Tamborix");
    ASSERT_TRUE(window) << app.Log();
    // Without a window manager nothing activates the window: focus it as a click would.
    ASSERT_TRUE(window.Focus());
    const std::string title = loop.filename().string();
    ASSERT_TRUE(WaitFor([&] { return window.Title() == title; })) << window.Title() << "\n" << app.Log();
  }

  void Click(std::pair<int, int> at, int button = 1) const { window.Click(at.first, at.second, button); }

  // Ctrl+S, then the saved loop's description once the file has changed.
  nlohmann::json Save() {
    // The file may be missing for a moment while it is replaced.
    const auto written = [&] {
      std::error_code error;
      return fs::last_write_time(loop, error);
    };
    const auto before = written();
    EXPECT_TRUE(window.Focus());
    window.Key("ctrl+s");
    nlohmann::json info;
    EXPECT_TRUE(WaitFor([&] { return written() != before; }, 5s)) << "Ctrl+S saved nothing\n" << app.Log();
    EXPECT_TRUE(WaitFor([&] {
      info = LoopInfo(loop);
      return info.is_object();
    }, 5s)) << "the saved loop cannot be read";
    return info;
  }
};

// Keys typed as on the keyboard (XTest), to whichever window has the focus. A key that
// opens a modal dialog needs this: its release then goes to the dialog, as it does for a
// person, not to the window that opened it.
inline void Type(const std::string& keys) { EXPECT_TRUE(Run("xdotool key " + keys)) << keys; }

// One xdotool run: optional key held (as the keyboard would, so pointer events carry the
// modifier), a press at the first point, moves through the others, release at the last.
inline void DragHolding(const TWindow& window, const std::vector<std::pair<int, int>>& points, int button,
                        const std::string& heldKey = "") {
  const std::string id = std::to_string(window.Id());
  const auto move = [&](std::pair<int, int> p) {
    return " mousemove --window " + id + " " + std::to_string(p.first) + " " + std::to_string(p.second);
  };
  std::string command = "xdotool";
  if (!heldKey.empty()) command += " keydown " + heldKey + " sleep 0.05";
  command += move(points.front()) + " sleep 0.03 mousedown " + std::to_string(button);
  for (size_t i = 1; i < points.size(); ++i) command += " sleep 0.03" + move(points[i]);
  command += " sleep 0.03 mouseup " + std::to_string(button);
  if (!heldKey.empty()) command += " sleep 0.05 keyup " + heldKey;
  EXPECT_TRUE(Run(command)) << command;
}

}  // namespace loop_on_x
