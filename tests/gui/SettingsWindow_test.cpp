// The settings window of the real program on an X server: a start with nothing to play
// on opens it, a sound output picked in it plays the loop, and what a run reads from its
// settings file it writes back at exit.
#include <QSettings>
#include <fstream>
#include <thread>

#include "support/JackCapture.h"
#include "support/JackProbe.h"
#include "support/PlayedSound.h"
#include "support/XDriver.h"

namespace {

using namespace xdriver;

// The JACK client of the program's sound output: "Tamborix", or "Tamborix-01" when its
// MIDI ports took the name first.
std::string SoundClient() {
  const auto [ok, text] = Capture("jack_lsp");
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("Tamborix", 0) == 0 && line.size() > 10 && line.substr(line.size() - 10) == ":outport 0")
      return line.substr(0, line.size() - 10);
  return {};
}

struct SettingsOnX : ::testing::Test {
  TAppRun app;

  void SetUp() override { TAMBORIX_REQUIRE_GUI_SERVER(); }

  fs::path SettingsFile() const { return app.Folder() / "config" / "Tamborix" / "Tamborix.conf"; }
  void WriteSettings(const std::string& text) {
    fs::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile()) << text;
  }
  // Closes the main window as a window manager would and waits for the program to end.
  void CloseProgram(const TWindow& main) {
    ASSERT_TRUE(main.Close());
    const auto status = app.WaitForExit(15s);
    ASSERT_TRUE(status) << "still running after its window was closed\n" << app.Log();
    EXPECT_EQ(*status, 0) << app.Log();
  }
};

TEST_F(SettingsOnX, AFirstStartWithNoOutputToPlayOnOpensTheSettingsWindow) {
  // No settings file, and a sound server that is not there: no output at all.
  ASSERT_TRUE(app.Start({"/NoSplash"}, "tamborix",
                        {{"JACK_DEFAULT_SERVER", "tamborix-absent-" + std::to_string(getpid())},
                         {"JACK_NO_START_SERVER", "1"}}));
  EXPECT_TRUE(app.WaitForWindow("^Tamborix$")) << app.Log();
  EXPECT_TRUE(app.WaitForWindow("^Settings$")) << "no settings window on a first start\n" << app.Log();
}

TEST_F(SettingsOnX, TheJackOutputPickedInTheWindowPlaysTheLoop) {
  if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
  const fs::path loop = app.Folder() / "play.txp";
  played::WriteNoiseLoop(loop);
  // Both outputs stored as "-none-": the window comes up by itself.
  WriteSettings("[TX SETTINGS]\nSplash Screen=0\nDS Driver=99\n");
  ASSERT_TRUE(app.Start({loop.string(), "/NoSplash"}));
  const TWindow settings = app.WaitForWindow("^Settings$");
  ASSERT_TRUE(settings) << app.Log();
  const TWindow main = app.WaitForWindow("^Tamborix$");
  ASSERT_TRUE(main) << app.Log();
  // The loop loads when the main window first becomes active.
  ASSERT_TRUE(main.Focus());
  ASSERT_TRUE(WaitFor([&] { return main.Title() == "play.txp"; })) << main.Title() << "\n" << app.Log();
  // F6: the WAV page, its output list taking the keys; typing picks the JACK output.
  main.Key("F6");
  ASSERT_TRUE(settings.Focus());
  settings.Key("J");
  TJackCapture capture;
  ASSERT_TRUE(capture.Ok());
  std::string client;
  ASSERT_TRUE(WaitFor([&] { return !(client = SoundClient()).empty(); }, 5s))
      << "the program's JACK output did not open\n" << app.Log();
  ASSERT_TRUE(capture.Connect(client + ":outport 0", client + ":outport 1"));
  ASSERT_TRUE(settings.Close());
  EXPECT_TRUE(app.WindowGone("^Settings$")) << "a warning, though an output was chosen?";
  ASSERT_TRUE(main.Focus());
  main.Key("space");
  capture.Record(true);
  std::this_thread::sleep_for(1500ms);
  capture.Record(false);
  const auto samples = played::ToInt16(capture.Samples());
  EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](int16_t v) { return v != 0; }))
      << samples.size() / 2 << " frames of silence\n" << app.Log();
  main.Key("space");
}

TEST_F(SettingsOnX, SettingsWrittenAtExitAreReadBackAtTheNextStart) {
  const std::string folder = app.Folder().string();
  // As stored by hand: decimal, "0x" hexadecimal and values that are no numbers.
  const std::pair<const char*, const char*> stored[] = {
      {"TX SETTINGS/Splash Screen", "0x0"},        {"TX SETTINGS/Easy Move", "0"},
      {"TX SETTINGS/Auto Arrange", "maybe"},       {"TX SETTINGS/Mouse Use", "0x"},
      {"TX SETTINGS/LedsOver", "0x1"},             {"TX SETTINGS/Scope Style", "0x2"},
      {"TX SETTINGS/Buffer Length", "0x1B90"},     {"TX SETTINGS/Ahead Length", "lots"},
      {"TX SETTINGS/Rendering Remainder", "1"},    {"TX SETTINGS/Bank Select Method", "0x1"},
      {"TX SETTINGS/Surround", "1"},               {"TX SETTINGS/Preview WAV", "0"},
      {"TX SETTINGS/Adjust Channel Name", "n"},    {"TX SETTINGS/Settings sheet", "0x0"},
      {"TX SETTINGS/ChanSetX", "0x40"},            {"TX SETTINGS/ChanSetY", "80"},
      {"TX SETTINGS/WindowX", "0x30"},             {"TX SETTINGS/WindowY", "100"},
      {"TX SETTINGS/Style", "0x1"},                {"TX SETTINGS/PlayListForm/Left", "0x20"},
      {"TX SETTINGS/PlayListForm/Top", "300"},     {"TX SETTINGS/Use WAV only", "0"},
      {"TX FAVORITES/Count", "1"},                 {"TX FAVORITES/0", folder.c_str()},
  };
  const std::pair<const char*, const char*> expected[] = {
      {"TX SETTINGS/Splash Screen", "0"},          {"TX SETTINGS/Easy Move", "0"},
      {"TX SETTINGS/Auto Arrange", "1"},           {"TX SETTINGS/Mouse Use", "1"},
      {"TX SETTINGS/LedsOver", "1"},               {"TX SETTINGS/Scope Style", "2"},
      {"TX SETTINGS/Buffer Length", "7056"},       {"TX SETTINGS/Ahead Length", "4410"},
      {"TX SETTINGS/Rendering Remainder", "1"},    {"TX SETTINGS/Bank Select Method", "1"},
      {"TX SETTINGS/Surround", "1"},               {"TX SETTINGS/Preview WAV", "0"},
      {"TX SETTINGS/Adjust Channel Name", "1"},    {"TX SETTINGS/Settings sheet", "0"},
      {"TX SETTINGS/ChanSetX", "64"},              {"TX SETTINGS/ChanSetY", "80"},
      {"TX SETTINGS/WindowX", "48"},               {"TX SETTINGS/WindowY", "100"},
      {"TX SETTINGS/Style", "1"},                  {"TX SETTINGS/PlayListForm/Left", "32"},
      {"TX SETTINGS/PlayListForm/Top", "300"},     {"TX SETTINGS/Use WAV only", "0"},
      {"TX FAVORITES/Count", "1"},                 {"TX FAVORITES/0", folder.c_str()},
  };
  {
    fs::create_directories(SettingsFile().parent_path());
    QSettings file(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
    for (const auto& [key, value] : stored) file.setValue(key, value);
  }
  // Twice: the first run reads the hand-written values, the second what the first wrote.
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(app.Start({"/NoSplash"}));
    const TWindow main = app.WaitForWindow("^Tamborix$");
    ASSERT_TRUE(main) << app.Log();
    if (run == 2) {
      const TGeometry at = main.Geometry();
      EXPECT_EQ(at.x, 48);
      EXPECT_EQ(at.y, 100);
    }
    CloseProgram(main);
    QSettings file(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
    for (const auto& [key, value] : expected)
      EXPECT_EQ(file.value(key).toString().toStdString(), value) << key << " after run " << run;
  }
}

}  // namespace
