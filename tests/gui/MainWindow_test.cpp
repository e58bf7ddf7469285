// The main window of the real program on an X server, used as a person would: clicks at
// pixel positions, keys, double-clicks and drags; what it did is read back from the loop
// it saved (tamborix-cli info), the sound it played into the JACK server, its window
// geometry and its pixels.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/JackCapture.h"
#include "support/JackProbe.h"
#include "support/PlayedSound.h"
#include "support/XDriver.h"

namespace {

using namespace xdriver;

// Where things are in the main window with the Default style, in window pixels.
namespace at {
constexpr int kRemotePanelHeight = 71;
// The pattern number display and the pattern pad's buttons 1..9 (rows 7-9, 4-6, 1-3).
constexpr int kPatternDigitsLeft = 80, kPatternDigitsTop = 94, kPatternDigitsWidth = 40, kPatternDigitsHeight = 20;
inline std::pair<int, int> PadButton(int number) {
  const int column = (number - 1) % 3, row = 2 - (number - 1) / 3;
  return {24 + column * 19, 63 + row * 19};
}
// A spot of the remote panel without a control on it.
constexpr int kRemoteBlankX = 150, kRemoteBlankY = 118;
// A spot of the channel area below the rows.
constexpr int kBackgroundX = 60;
// The middle of a step of a channel's row (rows 30 pixels apart, steps 16).
inline std::pair<int, int> Step(int channel, int step) { return {135 + 16 * step, 153 + 30 * channel}; }
}  // namespace at

struct MainWindowOnX : ::testing::Test {
  TAppRun app;
  fs::path loop;
  TWindow window;

  void SetUp() override {
    TAMBORIX_REQUIRE_GUI_SERVER();
    loop = app.Folder() / "play.txp";
    WriteLoop();
  }

  // The noise loop of the play tests with a song of two bars; pattern 9 stays empty for
  // the editing tests.
  void WriteLoop() { played::WriteNoiseLoop(loop, 2); }

  // Settings of a first run, with the sound going to the given output (or nowhere).
  void WriteSettings(std::optional<int> output, const std::string& extra = "") {
    fs::create_directories(app.Folder() / "config" / "Tamborix");
    std::ofstream ini(app.Folder() / "config" / "Tamborix" / "Tamborix.conf");
    ini << "[TX SETTINGS]\n"
        << "Splash Screen=0\n"
        << "DS Driver=" << (output ? *output : 99) << "\n"
        << extra;
  }

  // Starts the program on the test loop and waits until its window shows the loop.
  void Start(std::optional<int> output = std::nullopt, const std::string& extraSettings = "") {
    WriteSettings(output, extraSettings);
    ASSERT_TRUE(app.Start({loop.string(), "/NoSplash"}));
    window = app.WaitForWindow("^Tamborix");
    ASSERT_TRUE(window) << app.Log();
    // Without a window manager nothing activates the window: focus it as a click would.
    ASSERT_TRUE(window.Focus());
    ASSERT_TRUE(WaitFor([&] { return window.Title() == "play.txp"; })) << window.Title() << "\n" << app.Log();
  }

  int Height() const { return window.Geometry().height; }

  QImage PatternDigits() const {
    return window.Grab().copy(at::kPatternDigitsLeft, at::kPatternDigitsTop, at::kPatternDigitsWidth,
                              at::kPatternDigitsHeight);
  }
  // Waits until the pattern display shows the picture it showed for `expected`.
  bool ShowsDigits(const QImage& expected) {
    return WaitFor([&] { return PatternDigits() == expected; }, 3s);
  }

  nlohmann::json Saved() { return LoopInfo(loop); }
};

TEST_F(MainWindowOnX, PatternPadAndNumpadKeysChangeThePatternShown) {
  Start();
  const QImage one = PatternDigits();
  window.Key("KP_Add");
  ASSERT_TRUE(WaitFor([&] { return PatternDigits() != one; }, 3s)) << "numpad + did not change the pattern";
  const QImage two = PatternDigits();
  window.Key("KP_Subtract");
  EXPECT_TRUE(ShowsDigits(one)) << "numpad - did not go back to pattern 1";
  window.Key("KP_2");
  EXPECT_TRUE(ShowsDigits(two)) << "numpad 2 did not select pattern 2";
  const auto [x, y] = at::PadButton(1);
  window.Click(x, y);
  EXPECT_TRUE(ShowsDigits(one)) << "the pad's 1 did not select pattern 1";
  window.Key("KP_9");
  ASSERT_TRUE(WaitFor([&] { return PatternDigits() != one && PatternDigits() != two; }, 3s));
  const QImage nine = PatternDigits();
  window.Key("KP_1");
  EXPECT_TRUE(ShowsDigits(one));
  const auto [x9, y9] = at::PadButton(9);
  window.Click(x9, y9);
  EXPECT_TRUE(ShowsDigits(nine)) << "the pad's 9 did not select pattern 9";
  app.Keep(window.Grab(), "pattern-9.png");

  // Pattern changes are not edits: closing asks nothing and the file stays as it was.
  const auto before = fs::last_write_time(loop);
  ASSERT_TRUE(window.Close());
  EXPECT_EQ(app.WaitForExit(), 0) << app.Log();
  EXPECT_EQ(fs::last_write_time(loop), before);
}

TEST_F(MainWindowOnX, DoubleClickRollsTheWindowUpAndBack) {
  Start();
  const int full = Height();
  const int y = full - 40;  // the channel area, below the rows
  window.DoubleClick(at::kBackgroundX, y);
  ASSERT_TRUE(WaitFor([&] { return Height() < full; }, 3s)) << "no roll-up";
  const int rolled = Height();
  // Rolled up to the caption, the docks and one pixel: no channel area left.
  EXPECT_LT(rolled, 22 + 27 + at::kRemotePanelHeight + 40);
  app.Keep(window.Grab(), "rolled-up.png");
  window.DoubleClick(at::kRemoteBlankX, at::kRemoteBlankY);  // still on the window
  EXPECT_TRUE(WaitFor([&] { return Height() == full; }, 3s)) << Height() << " instead of " << full;
}

TEST_F(MainWindowOnX, DetachingTheRemotePanelShrinksTheWindowAndDockingGrowsItAgain) {
  Start();
  const int full = Height();
  const TGeometry main = window.Geometry();
  // A right-button drag takes the panel out of its dock; dropped far from the window it floats.
  window.Drag({{at::kRemoteBlankX, at::kRemoteBlankY},
               {at::kRemoteBlankX + 100, at::kRemoteBlankY + 100},
               {main.width + 300, main.height + 200},
               {main.width + 320, main.height + 220}},
              3);
  const TWindow floating = app.WaitForWindow("^Remote control$", 5s);
  ASSERT_TRUE(floating) << "the remote panel did not float";
  EXPECT_TRUE(WaitFor([&] { return Height() == full - at::kRemotePanelHeight; }, 3s))
      << Height() << " instead of " << full - at::kRemotePanelHeight;

  // A double-click on the floating panel docks it again (once it has moved to where it was dropped).
  ASSERT_TRUE(WaitFor([&] { return floating.Geometry().x > main.width; }, 3s));
  const TGeometry panel = floating.Geometry();
  floating.DoubleClick(panel.width / 2, 6);
  EXPECT_TRUE(app.WindowGone("^Remote control$")) << "the remote panel still floats";
  EXPECT_TRUE(WaitFor([&] { return Height() == full; }, 3s)) << Height() << " instead of " << full;
}

std::vector<bool> ChannelsOn(const nlohmann::json& info) {
  std::vector<bool> on;
  for (const auto& channel : info.at("channels")) on.push_back(channel.at("on").get<bool>());
  return on;
}

TEST_F(MainWindowOnX, DigitKeysMuteAndWithCtrlSoloAndCtrlSSavesIt) {
  Start();
  const auto saved = [&](const std::vector<bool>& expected) {
    const auto before = fs::last_write_time(loop);
    window.Key("ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return fs::last_write_time(loop) != before; }, 5s)) << "Ctrl+S saved nothing";
    const auto info = Saved();
    return !info.is_null() && ChannelsOn(info) == expected;
  };
  window.Key("2");
  window.Key("5");  // no fifth channel: nothing happens
  window.Key("0");  // nor a tenth
  EXPECT_TRUE(saved({true, false, true, true}));
  window.Key("ctrl+3");
  EXPECT_TRUE(saved({false, false, true, false}));
  window.Key("ctrl+3");  // the only one on: solo again turns every channel on
  window.Key("1");
  EXPECT_TRUE(saved({false, true, true, true}));
}

int Mask(std::initializer_list<int> steps) {
  int mask = 0;
  for (int step : steps) mask |= 1 << step;
  return mask;
}

TEST_F(MainWindowOnX, ClickedAndPaintedStepsAreWhatCtrlSSaves) {
  Start();
  window.Key("KP_9");  // an empty pattern
  const auto click = [&](int channel, int step, int button) {
    const auto [x, y] = at::Step(channel, step);
    window.Click(x, y, button);
  };
  const auto paint = [&](int channel, int from, int to, int button) {
    std::vector<std::pair<int, int>> points;
    for (int step = from; from <= to ? step <= to : step >= to; step += from <= to ? 1 : -1)
      points.push_back(at::Step(channel, step));
    window.Drag(points, button);
  };
  // "Use both mouse buttons" is on by default: the left button sets, the right one clears.
  for (int step : {0, 5, 15}) click(0, step, 1);
  paint(1, 2, 9, 1);
  click(1, 4, 3);
  paint(1, 8, 7, 3);
  click(2, 3, 1);
  click(2, 3, 3);
  click(3, 12, 1);
  click(3, 12, 1);  // setting a lit step leaves it lit
  app.Keep(window.Grab(), "painted.png");

  window.Key("ctrl+s");
  nlohmann::json info;
  ASSERT_TRUE(WaitFor([&] {
    info = Saved();
    return !info.is_null() && StepMask(info, 0, 9) != 0;
  }, 5s)) << "Ctrl+S saved no steps of pattern 9\n" << app.Log();
  EXPECT_EQ(StepMask(info, 0, 9), Mask({0, 5, 15}));
  EXPECT_EQ(StepMask(info, 1, 9), Mask({2, 3, 5, 6, 9}));
  EXPECT_EQ(StepMask(info, 2, 9), 0);
  EXPECT_EQ(StepMask(info, 3, 9), Mask({12}));
  // The pattern that was not edited is as it was.
  EXPECT_EQ(StepMask(info, 0, 1), Mask({0, 4, 8, 11, 12}));
  EXPECT_EQ(StepMask(info, 1, 1), Mask({4, 12, 14}));
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  const std::string text = ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(MainWindowOnX, ExportsToTheClipboardTheMidiFileOfTheLoopOrPattern) {
  Start();
  const std::string cli = Quote(AppDir() + "/tamborix-cli") + " export-midi ";
  const fs::path song = app.Folder() / "song.mid", pattern = app.Folder() / "pattern.mid";
  ASSERT_TRUE(xdriver::Run(cli + Quote(loop.string()) + " " + Quote(song.string())));
  ASSERT_TRUE(xdriver::Run(cli + "--pattern " + Quote(loop.string()) + " " + Quote(pattern.string())));
  ASSERT_NE(FileBytes(song), FileBytes(pattern));

  for (const auto& [keys, expected] : {std::pair{"ctrl+q", FileBytes(song)}, std::pair{"ctrl+p", FileBytes(pattern)}}) {
    window.Key(keys);
    std::optional<std::vector<uint8_t>> held;
    EXPECT_TRUE(WaitFor([&] {
      held = ReadClipboard("audio/midi");
      return held == expected;
    }, 5s)) << keys << ": " << (held ? std::to_string(held->size()) + " bytes" : std::string("nothing"));
    EXPECT_EQ(ReadClipboard("audio/x-midi"), expected) << keys;
  }
}

// With the JACK server of the test script as the sound output.
struct MainWindowPlaying : MainWindowOnX {
  std::optional<int> output;
  void SetUp() override {
    MainWindowOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
    output = JackOutputIndex();
    ASSERT_TRUE(output) << "no JACK output among the program's sound outputs";
  }
  // Records what the program plays for a while.
  std::vector<int16_t> Record(TJackCapture& capture, std::chrono::milliseconds duration) {
    capture.Record(true);
    std::this_thread::sleep_for(duration);
    capture.Record(false);
    return played::ToInt16(capture.Samples());
  }
  static bool Silent(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; });
  }
};

TEST_F(MainWindowPlaying, AutoCloseLetsTheOutputGoWhileAnotherProgramHasTheFocus) {
  Start(output, "Close DS=1\n");
  const auto portsOpen = [] {
    const auto [ok, ports] = xdriver::Capture("jack_lsp");
    return ok && ports.find("Tamborix:outport 0") != std::string::npos;
  };
  ASSERT_TRUE(WaitFor(portsOpen, 5s)) << app.Log();
  const TBackground other("xmessage -title Elsewhere -geometry +700+500 elsewhere");
  ASSERT_TRUE(other);
  std::optional<unsigned long> otherId;
  ASSERT_TRUE(WaitFor([&] {
    const auto [ok, id] = xdriver::Capture("xdotool search --onlyvisible --name '^Elsewhere$'");
    if (ok && !id.empty()) otherId = std::stoul(id);
    return otherId.has_value();
  }, 5s));
  ASSERT_TRUE(xdriver::Run("xdotool windowfocus " + std::to_string(*otherId)));
  ASSERT_TRUE(WaitFor([&] {
    const auto [ok, focused] = xdriver::Capture("xdotool getwindowfocus");
    return ok && std::strtoul(focused.c_str(), nullptr, 10) == *otherId;
  }, 5s)) << "the other program's window did not take the focus";
  EXPECT_TRUE(WaitFor([&] { return !portsOpen(); }, 5s)) << "the output stayed open without the focus";
  ASSERT_TRUE(window.Focus());
  EXPECT_TRUE(WaitFor(portsOpen, 5s)) << "the output did not come back with the focus\n" << app.Log();
}

TEST_F(MainWindowPlaying, SpacePlaysTheRenderedSoundAndSpaceAgainStops) {
  ASSERT_TRUE(xdriver::Run(Quote(AppDir() + "/tamborix-cli") + " render --pattern --remainder cut " + Quote(loop.string()) +
                  " " + Quote((app.Folder() / "r.wav").string())));
  const std::vector<int16_t> render = played::ReadFrames(app.Folder() / "r.wav");
  ASSERT_EQ(render.size(), 2u * 88192);

  Start(output);
  TJackCapture first;
  ASSERT_TRUE(first.Ok());
  ASSERT_TRUE(WaitFor([&] { return first.Connect("Tamborix:outport 0", "Tamborix:outport 1"); }, 5s)) << app.Log();
  window.Key("space");
  // One repetition of the pattern must come out exactly as rendered. A machine busy with
  // other work starves the mix thread now and then and spoils a repetition, so listen in
  // stretches of a few repetitions until a clean one has been heard, or give up.
  played::TRepetitions repetitions = played::CompareRepetitions(render, Record(first, 5s));
  size_t heard = repetitions.compared;
  for (int stretch = 1; stretch < 8 && repetitions.bestMismatch != 0; ++stretch) {
    TJackCapture more;
    ASSERT_TRUE(more.Connect("Tamborix:outport 0", "Tamborix:outport 1"));
    const auto next = played::CompareRepetitions(render, Record(more, 5s));
    heard += next.compared;
    repetitions.bestMismatch = std::min(repetitions.bestMismatch, next.bestMismatch);
  }
  ASSERT_GT(heard, 0u) << "the render's first frames never came out of the program";
  EXPECT_EQ(repetitions.bestMismatch, 0u) << heard << " repetitions compared";

  window.Key("space");
  std::this_thread::sleep_for(500ms);  // what was already in the output buffer
  TJackCapture after;
  ASSERT_TRUE(after.Connect("Tamborix:outport 0", "Tamborix:outport 1"));
  EXPECT_TRUE(Silent(Record(after, 1s))) << "still playing after the second Space";
}

TEST_F(MainWindowPlaying, ClosingAModifiedLoopAsksAndCancelKeepsItPlaying) {
  Start(output);
  window.Key("space");
  window.Key("1");  // mutes the first channel: the loop is modified
  ASSERT_TRUE(window.Close());
  const TWindow question = app.WaitForWindow("^Confirm$", 5s);
  ASSERT_TRUE(question) << "no question before closing a modified loop\n" << app.Log();
  app.Keep(question.Grab(), "save-changes.png");
  question.Focus();
  question.Key("Escape");  // Cancel
  EXPECT_TRUE(app.WindowGone("^Confirm$", 5s)) << "the question did not go away on Escape";

  EXPECT_TRUE(app.Running());
  EXPECT_TRUE(app.WaitForWindow("^play\\.txp$", 2s)) << "the main window went away";
  TJackCapture capture;
  ASSERT_TRUE(capture.Connect("Tamborix:outport 0", "Tamborix:outport 1"));
  EXPECT_FALSE(Silent(Record(capture, 2500ms))) << "the loop stopped playing";
}

}  // namespace
