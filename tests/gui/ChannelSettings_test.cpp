// The channel settings window of the real program on an X server, opened by a click on a
// channel's name and used with the mouse and keys: what each control stores is read back
// from the saved loop (tamborix-cli info), the MIDI it sends from a JACK port of the test's
// own, an effect change from its render, the files it loads from the saved channels,
// favourites from the settings file after a restart.
#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "support/JackProbe.h"
#include "support/PlayedSound.h"
#include "support/Starvation.h"
#include "support/TestHost.h"
#include "support/XDriver.h"

namespace {

using namespace xdriver;

// Where things are, in pixels of the main window and of the settings window (its small
// caption included) with the Default style.
namespace at {
inline std::pair<int, int> NameButton(int channel) { return {75, 153 + 30 * channel}; }
inline std::pair<int, int> Tab(int page) { return {std::array{14, 52, 94, 132, 165}[static_cast<size_t>(page)], 61}; }
enum { kMidi, kSample, kPitch, kDelay, kMix };
// Head
constexpr std::pair<int, int> kName{46, 34}, kPan{133, 39}, kVolume{159, 39}, kMuted{218, 38};
// MIDI page
constexpr std::pair<int, int> kMidiChannel{48, 99}, kNote{110, 98}, kPatch{176, 98}, kBank{30, 329};
constexpr std::pair<int, int> kGridNote38{175, 193};
// SAMPLE page
constexpr std::pair<int, int> kLoad{20, 84}, kRecent{129, 85}, kFirstEffect{27, 110};
constexpr std::pair<int, int> kStretchMenu{36, 184}, kStretch{86, 184}, kReverse{146, 184}, kCut{40, 229};
// DELAY page
constexpr std::pair<int, int> kDelayFeedback{25, 86}, kEchoes{112, 132}, kDelayTime{106, 167}, kShuffled{14, 202};
// MIX page
constexpr std::pair<int, int> kMixItem3{58, 141};
}  // namespace at

constexpr const char* kNames[] = {"Kick", "Snare", "Hat", "Tom"};

// Four named channels; Kick plays a.wav on every fourth step with the given first effect,
// Snare (b.wav) has a MIDI set-up of its own.
void WriteLoop(const fs::path& path, int firstEffect = 128) {
  played::WriteLoopMadeBy(path, [&](TEngine& engine) {
    TSong& song = engine.Song();
    for (int c = 0; c < 4; ++c) song.SetChannelName(c, kNames[c]);
    TChannel& kick = song.Channel(0);
    kick.sampleFileName = "a.wav";
    kick.feedback = firstEffect;
    TChannel& snare = song.Channel(1);
    snare.sampleFileName = "b.wav";
    snare.pan = 20;
    snare.midiBank = 5;
    snare.midiProgram = 10;
    snare.delayTime = 100;
    for (int s : {0, 4, 8, 12}) song.SetStep(0, 1, s, 1);
    engine.Sequencer().SetTempo(120);
    song.StoreEditedPattern(1);
  });
}

// Text typed key by key into a window, as xdotool spells it out.
void Type(const TWindow& window, const std::string& text) {
  EXPECT_TRUE(xdriver::Run("xdotool type --window " + std::to_string(window.Id()) + " --delay 5 " + Quote(text)));
}
// Keys to whatever has the keyboard (an open drop-down list or menu holds it).
void Keys(const std::string& keys) { EXPECT_TRUE(xdriver::Run("xdotool key --delay 20 " + keys)); }

struct ChannelSettingsOnX : ::testing::Test {
  TAppRun app;
  fs::path loop;
  TWindow main, settings;

  void SetUp() override {
    TAMBORIX_REQUIRE_GUI_SERVER();
    loop = app.Folder() / "kit.txp";
    played::WriteNoise(app.Folder() / "a.wav", 6000, 1, 9000);
    played::WriteNoise(app.Folder() / "b.wav", 2000, 2, 7000);
    ASSERT_NO_FATAL_FAILURE(WriteLoop(loop));
  }

  // A first run's settings with the main window at (20, 20) and the settings window at
  // (450, 20); extra lines go into the same section.
  void WriteSettings(const std::string& extra = "") {
    const fs::path conf = app.Folder() / "config" / "Tamborix" / "Tamborix.conf";
    if (fs::exists(conf)) return;  // a restart keeps what the program wrote
    fs::create_directories(conf.parent_path());
    std::ofstream ini(conf);
    ini << "[TX SETTINGS]\nSplash Screen=0\nDS Driver=99\nWindowX=20\nWindowY=20\n"
        << "ChanSetX=450\nChanSetY=20\nAuto Arrange=0\n"
        << extra;
  }
  fs::path SettingsFile() const { return app.Folder() / "config" / "Tamborix" / "Tamborix.conf"; }

  void Start(const std::string& extraSettings = "") {
    WriteSettings(extraSettings);
    ASSERT_TRUE(app.Start({loop.string(), "/NoSplash"}));
    main = app.WaitForWindow("^Tamborix");
    ASSERT_TRUE(main) << app.Log();
    ASSERT_TRUE(main.Focus());
    ASSERT_TRUE(WaitFor([&] { return main.Title() == "kit.txp"; })) << main.Title() << "\n" << app.Log();
  }

  // A click on the channel's name shows its settings.
  void Open(int channel) {
    const auto [x, y] = at::NameButton(channel);
    main.Click(x, y);
    settings = app.WaitForWindow(std::string("^") + kNames[channel] + " - Channel settings$", 5s);
    ASSERT_TRUE(settings) << app.Log();
    ASSERT_TRUE(settings.Focus());
  }

  void Click(std::pair<int, int> at, int button = 1) { settings.Click(at.first, at.second, button); }
  // Visible windows of the program, an open drop-down list or menu included.
  std::set<unsigned long> Shown() {
    const auto [ok, text] = Capture("xdotool search --all --onlyvisible --pid " + std::to_string(app.Pid()) + " --name ''");
    std::istringstream ids(text);
    return {std::istream_iterator<unsigned long>(ids), std::istream_iterator<unsigned long>()};
  }
  // Opens a drop-down list or menu with a click and, once it shows, gives it keys or a
  // click on one of its rows; waits until it has closed.
  void Choose(const TWindow& window, std::pair<int, int> at, const std::string& keys, int row = -1, int rows = 0) {
    const std::set<unsigned long> before = Shown();
    window.Click(at.first, at.second);
    unsigned long popup = 0;
    // A hint may show up meanwhile: that window is a tooltip, the list or menu is not.
    const auto isHint = [](unsigned long id) {
      return Capture("xprop -id " + std::to_string(id) + " _NET_WM_WINDOW_TYPE").second.find("TOOLTIP") !=
             std::string::npos;
    };
    EXPECT_TRUE(WaitFor([&] {
      for (unsigned long id : Shown())
        if (!before.count(id) && !isHint(id)) popup = id;
      return popup != 0;
    }, 3s)) << "nothing opened";
    if (row >= 0) {
      const TGeometry list = TWindow(popup).Geometry();
      TWindow(popup).Click(list.width / 2, (2 * row + 1) * list.height / (2 * rows));
    } else {
      Keys(keys);
    }
    EXPECT_TRUE(WaitFor([&] { return !Shown().count(popup); }, 3s)) << "still open";
  }
  void Page(int page) { Click(at::Tab(page)); }
  // Replaces a box's text by typing.
  void TypeInto(std::pair<int, int> box, const std::string& text) {
    Click(box);
    settings.Key("ctrl+a");
    Type(settings, text);
  }
  // Drags a knob up (down for negative pixels).
  void DragKnob(std::pair<int, int> knob, int pixels) {
    const auto [x, y] = knob;
    settings.Drag({{x, y}, {x, y - pixels / 2}, {x, y - pixels}});
  }

  // Ctrl+S in the settings window saves the loop; what the file then holds.
  nlohmann::json Save() {
    const auto before = fs::last_write_time(loop);
    settings.Key("ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return fs::last_write_time(loop) != before; }, 5s)) << "Ctrl+S saved nothing";
    return LoopInfo(loop);
  }

  std::vector<char> Render(const fs::path& source) {
    const fs::path wav = app.Folder() / (source.stem().string() + ".wav");
    const std::string command =
        Quote(AppDir() + "/tamborix-cli") + " render --pattern " + Quote(source.string()) + " " + Quote(wav.string());
    EXPECT_TRUE(xdriver::Run(command)) << command;
    std::ifstream in(wav, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(ChannelSettingsOnX, EachControlStoresWhatItShowsInTheSavedLoop) {
  Start();
  Open(1);
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* field;  // JSON pointer into the snare's description
    nlohmann::json expected;
  };
  const Case cases[] = {
      {"pan knob dragged up 5 pixels", [&] { DragKnob(at::kPan, 5); }, "/pan", 30},
      {"volume knob dragged down 10 pixels", [&] { DragKnob(at::kVolume, -10); }, "/volume", 80},
      {"muted", [&] { Click(at::kMuted); }, "/on", false},
      {"MIDI channel 3 picked from the list",
       [&] {
         Page(at::kMidi);
         Choose(settings, at::kMidiChannel, "Home Down Down Return");
       },
       "/midiChannel", 2},
      {"note typed", [&] { TypeInto(at::kNote, "42"); }, "/drumNote", 42},
      {"note picked in the grid", [&] { Click(at::kGridNote38); }, "/drumNote", 38},
      {"patch typed", [&] { TypeInto(at::kPatch, "33"); }, "/program", 33},
      {"bank typed", [&] { TypeInto(at::kBank, "7"); }, "/bank", 7},
      {"stretch picked from its menu",
       [&] {
         Page(at::kSample);
         Choose(settings, at::kStretchMenu, "Down Down Down Down Down Return");  // "2 patterns"
       },
       "/stretch", 32},
      {"stretch 200 pasted is refused",
       [&] {
         TypeInto(at::kName, "200");
         settings.Key("ctrl+a ctrl+c");
         Click(at::kStretch);
         settings.Key("ctrl+a ctrl+v");
       },
       "/stretch", 32},
      {"name typed", [&] { TypeInto(at::kName, "Bongo"); }, "/name", "Bongo"},
      {"cut group typed", [&] { TypeInto(at::kCut, "7"); }, "/cutGroup", 7},
      {"reverse", [&] { Click(at::kReverse); }, "/effects/reverse", true},
      {"delay feedback knob dragged up 8 pixels",
       [&] {
         Page(at::kDelay);
         DragKnob(at::kDelayFeedback, 8);
       },
       "/delay/feedback", 32},
      {"echoes 12 become 9", [&] { TypeInto(at::kEchoes, "12"); }, "/delay/echoes", 9},
      {"echoes 0 become 1", [&] { TypeInto(at::kEchoes, "0"); }, "/delay/echoes", 1},
      {"delay time back to 48 on the right button", [&] { Click(at::kDelayTime, 3); }, "/delay/time", 48},
      {"shuffled", [&] { Click(at::kShuffled); }, "/delay/shuffled", true},
      {"mix with the fourth channel", [&] {
         Page(at::kMix);
         Click(at::kMixItem3);
       },
       "/mixTarget", 3},
  };
  for (const Case& c : cases) {
    c.act();
    const nlohmann::json info = Save();
    ASSERT_TRUE(info.is_object()) << c.what;
    EXPECT_EQ(info.at("channels").at(1).at(nlohmann::json::json_pointer(c.field)), c.expected) << c.what;
  }
  app.Keep(settings.Grab(), "mix-page.png");
  // Only the snare changed.
  const nlohmann::json info = LoopInfo(loop);
  EXPECT_EQ(info.at("channels").at(0).at("name"), "Kick");
  EXPECT_EQ(info.at("channels").at(0).at("pan"), 64);
}

TEST_F(ChannelSettingsOnX, AnEffectKnobBakesTheSampleAgain) {
  const std::vector<char> before = Render(loop);
  Start();
  Open(0);
  Page(at::kSample);
  DragKnob(at::kFirstEffect, 6);  // 128 + 6 × 64 / 16
  const nlohmann::json info = Save();
  ASSERT_TRUE(info.is_object());
  ASSERT_EQ(info.at("channels").at(0).at("effects").at("first"), 152);
  const std::vector<char> after = Render(loop);
  EXPECT_GT(after.size(), 44u + 16u * 5512u * 4u);  // a pattern of 16 steps at 120 BPM
  EXPECT_NE(after, before);
  const fs::path reference = app.Folder() / "reference.txp";
  ASSERT_NO_FATAL_FAILURE(WriteLoop(reference, 152));
  EXPECT_TRUE(Render(reference) == after) << "the saved loop renders differently from one made with 152";
}

// With a JACK MIDI port of the test's own as the program's MIDI output ("Output Device")
// and the bank select method of the parameter ("Bank Select Method").
struct ChannelSettingsMidi : ChannelSettingsOnX, ::testing::WithParamInterface<int> {
  using TBytes = std::vector<unsigned char>;
  // What the Snare (MIDI channel 10) sends for a bank, program and pan, in order.
  std::vector<TBytes> Sent(int bank, int program, int pan) const {
    std::vector<TBytes> sent;
    if (GetParam() == 0) {
      sent.push_back({0xB9, 0, static_cast<unsigned char>(bank)});
    } else {
      sent.push_back({0xB9, 0, 0});
      sent.push_back({0xB9, 32, static_cast<unsigned char>(bank)});
    }
    sent.push_back({0xC9, static_cast<unsigned char>(program)});
    if (pan != 64) sent.push_back({0xB9, 10, static_cast<unsigned char>(pan)});
    return sent;
  }
  void Attempt();
};

// The index of the program's MIDI output that carries the name, as "Output Device" counts
// (the program's own port is -1).
std::optional<int> MidiOutputSetting(const std::string& name) {
  const auto index = DeviceListIndex("MIDI outputs", name);
  return index ? std::optional<int>(*index - 1) : std::nullopt;
}

TEST_P(ChannelSettingsMidi, PatchBankAndPanSendTheirMessagesInOrder) {
  if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
  // A JACK cycle that ran late repeats or drops MIDI events: such an attempt is tried again.
  RetryWhenStarved([&] {
    app.Stop();
    Attempt();
    return TStarvation{};
  });
}

void ChannelSettingsMidi::Attempt() {
  TJackMidiProbeIn probe("channel-settings-probe");
  std::optional<int> output;
  ASSERT_TRUE(WaitFor([&] { return (output = MidiOutputSetting("channel-settings-probe")).has_value(); }, 5s));
  // The window opens on its MIDI page ("Settings sheet" 0), where patch and bank are.
  Start("Bank Select Method=" + std::to_string(GetParam()) + "\nOutput Device=" + std::to_string(*output) +
        "\nSettings sheet=0\n");
  // Loading a loop sends each channel's set-up (the demo loop's first, at start-up); ours
  // ends with the Snare's bank 5, program 10 and pan 20.
  const auto received = [&] {
    std::vector<TBytes> bytes;
    for (const auto& message : probe.Received()) bytes.push_back(message.bytes);
    return bytes;
  };
  const std::vector<TBytes> loaded = Sent(5, 10, 20);
  const auto endsWithLoaded = [&] {
    const auto bytes = received();
    return bytes.size() >= loaded.size() && std::equal(loaded.begin(), loaded.end(), bytes.end() - loaded.size());
  };
  const auto show = [&] {
    std::ostringstream text;
    for (const TBytes& bytes : received()) {
      for (unsigned char b : bytes) text << std::hex << int{b} << ' ';
      text << "| ";
    }
    return text.str();
  };
  ASSERT_TRUE(WaitFor(endsWithLoaded, 5s)) << show() << "\n" << app.Log();
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(endsWithLoaded());
  const size_t before = received().size();

  Open(1);
  Click(at::kPatch);
  settings.Key("Up");  // program 11
  Click(at::kBank);
  settings.Key("Up");  // bank 6
  DragKnob(at::kPan, 2);  // pan 22 on the way, then 24
  std::vector<TBytes> expected;
  for (const auto& step : {Sent(5, 11, 20), Sent(6, 11, 20), Sent(6, 11, 22), Sent(6, 11, 24)})
    expected.insert(expected.end(), step.begin(), step.end());
  EXPECT_TRUE(WaitFor([&] { return received().size() >= before + expected.size(); }, 5s));
  std::this_thread::sleep_for(200ms);  // nothing more may follow
  const auto all = received();
  EXPECT_EQ(std::vector<TBytes>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(BankSelectMethods, ChannelSettingsMidi, ::testing::Values(0, 1),
                         [](const auto& method) { return method.param == 0 ? "Controller0" : "Controller32"; });

// The sample open dialog, focused.
TWindow OpenDialog(TAppRun& app) {
  TWindow dialog = app.WaitForWindow("^Open wave file\\(s\\)$", 5s);
  EXPECT_TRUE(dialog) << app.Log();
  if (dialog) {
    EXPECT_TRUE(dialog.Focus());
  }
  return dialog;
}

// Enter in the dialog's name box; a completion list that popped up over the box takes
// the first one.
bool Accept(TAppRun& app, const TWindow& dialog) {
  for (int tries = 0; tries < 2; ++tries) {
    dialog.Key("Return");
    if (app.WindowGone("^Open wave file\\(s\\)$", 1500ms)) return true;
  }
  return false;
}

std::string SampleOf(const nlohmann::json& info, int channel) {
  return info.at("channels").at(static_cast<size_t>(channel)).at("sample").get<std::string>();
}

TEST_F(ChannelSettingsOnX, FilesLoadIntoNewChannelsAndTheRecentListKeepsItsOldest) {
  const fs::path folder = app.Folder() / "samples";
  fs::create_directories(folder);
  for (int i = 1; i <= 7; ++i) played::WriteNoise(folder / ("x" + std::to_string(i) + ".wav"), 500, i, 5000);
  Start();
  Open(3);  // the last channel, without a sample
  Page(at::kSample);
  const auto load = [&](const std::vector<std::string>& names) {
    Click(at::kLoad);
    const TWindow dialog = OpenDialog(app);
    if (!dialog) return;
    std::string quoted;
    for (const std::string& name : names) quoted += "\"" + (folder / name).string() + "\" ";
    Type(dialog, quoted);
    EXPECT_TRUE(Accept(app, dialog)) << "the dialog stayed open";
    ASSERT_TRUE(settings.Focus());
  };
  load({"x1.wav", "x2.wav", "x3.wav"});
  nlohmann::json info = Save();
  ASSERT_EQ(info.at("channels").size(), 6u) << "three files from the last of four channels";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SampleOf(info, 3 + i).ends_with("x" + std::to_string(i + 1) + ".wav")) << i;

  // Four more files: the list holds six, so x6 drops nothing and x7 drops the sixth entry
  // (x2), keeping the oldest at the bottom: x7 x6 x5 x4 x3 x1.
  load({"x4.wav", "x5.wav", "x6.wav", "x7.wav"});
  // The fifth of the six rows is x3 (with x2 still there it would be x2), and picking it
  // loads it.
  Choose(settings, at::kRecent, "", 4, 6);
  EXPECT_TRUE(SampleOf(Save(), 3).ends_with("x3.wav"));
  EXPECT_EQ(LoopInfo(loop).at("channels").size(), 7u);
}

TEST_F(ChannelSettingsOnX, FavouritesAreThereAfterARestart) {
  const fs::path favourite = app.Folder() / "favourite";
  fs::create_directories(favourite);
  played::WriteNoise(favourite / "f.wav", 500, 3, 5000);
  Start();
  Open(0);
  Page(at::kSample);
  Click(at::kLoad);
  TWindow dialog = OpenDialog(app);
  ASSERT_TRUE(dialog);
  // The folder typed and entered (the first Enter takes the completion that pops up).
  Type(dialog, favourite.string());
  dialog.Key("Return");
  dialog.Key("Return");
  const TGeometry size = dialog.Geometry();
  // "Set as favorite"; a completion list still open takes the first click, and once set
  // the button is disabled, so a second click changes nothing.
  for (int click = 0; click < 2; ++click) dialog.Click(size.width - 26, size.height - 23);
  app.Keep(dialog.Grab(), "open-dialog.png");
  dialog.Key("Escape");
  ASSERT_TRUE(app.WindowGone("^Open wave file\\(s\\)$"));
  ASSERT_TRUE(main.Close());
  ASSERT_EQ(app.WaitForExit(), 0) << app.Log();
  {
    QSettings file(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
    EXPECT_EQ(file.value("TX FAVORITES/Count").toInt(), 1);
    EXPECT_EQ(file.value("TX FAVORITES/0").toString().toStdString(), favourite.string());
  }

  // Started again, the dialog offers the favourite: choosing it goes there.
  Start();
  Open(0);
  Page(at::kSample);
  Click(at::kLoad);
  dialog = OpenDialog(app);
  ASSERT_TRUE(dialog);
  const TGeometry again = dialog.Geometry();
  Choose(dialog, {again.width / 2, again.height - 23}, "Down Return");  // the favourites list
  ASSERT_TRUE(dialog.Focus());
  dialog.Click(again.width / 2, again.height - 82);  // the name box
  Type(dialog, "\"f.wav\"");
  ASSERT_TRUE(Accept(app, dialog));
  ASSERT_TRUE(settings.Focus());
  EXPECT_EQ(SampleOf(Save(), 0), (favourite / "f.wav").string());
}

TEST_F(ChannelSettingsOnX, PageDownOnTheLastChannelShowsTheFirst) {
  Start();
  Open(3);
  settings.Key("Next");
  EXPECT_TRUE(WaitFor([&] { return settings.Title() == "Kick - Channel settings"; }, 3s)) << settings.Title();
  settings.Key("Prior");
  EXPECT_TRUE(WaitFor([&] { return settings.Title() == "Tom - Channel settings"; }, 3s)) << settings.Title();
}

}  // namespace
