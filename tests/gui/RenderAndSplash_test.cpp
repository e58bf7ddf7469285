// The real program on an X server: the splash picture at start-up and its switch, and
// "Render WAV..." through the menu key, the file dialog and the rendering window, compared
// with what tamborix-cli renders from the same loop.
#include <filesystem>
#include <fstream>

#include "support/PlayedSound.h"
#include "support/XDriver.h"

namespace {

using namespace xdriver;

const char kSplashTitle[] = "^Splash screen$";

void WriteSettings(TAppRun& app, const std::string& lines) {
  fs::create_directories(app.Folder() / "config" / "Tamborix");
  std::ofstream ini(app.Folder() / "config" / "Tamborix" / "Tamborix.conf");
  ini << "[TX SETTINGS]\nDS Driver=99\n" << lines;
}

bool SplashShowing(TAppRun& app) {
  return Run("xdotool search --all --onlyvisible --pid " + std::to_string(app.Pid()) + " --name '" + kSplashTitle + "'");
}

TEST(SplashOnX, ShownAtStartUnlessSwitchedOffAndClosedWhenTheMainWindowIsActivated) {
  TAMBORIX_REQUIRE_GUI_SERVER();
  struct Case {
    std::string setting;
    std::vector<std::string> arguments;
    bool splash;
  };
  const Case cases[] = {
      {"", {}, true},  // on by default
      {"Splash Screen=1\n", {"/NoSplash"}, false},
      {"Splash Screen=1\n", {"/nosplash"}, false},
      {"Splash Screen=1\n", {"/NOSPLASH"}, false},
      {"Splash Screen=1\n", {"NoSplash"}, true},  // a loop name, not the switch
      {"Splash Screen=0\n", {}, false},
  };
  for (const Case& c : cases) {
    const std::string name = c.arguments.empty() ? c.setting : c.arguments[0];
    TAppRun app;
    WriteSettings(app, c.setting);
    ASSERT_TRUE(app.Start(c.arguments)) << name;
    // The splash is up before the main window is made.
    TWindow main = app.WaitForWindow("^Tamborix$");
    ASSERT_TRUE(main) << name << "\n" << app.Log();
    EXPECT_EQ(SplashShowing(app), c.splash) << name;
    if (!c.splash) continue;
    TWindow splash = app.WaitForWindow(kSplashTitle, 2s);
    ASSERT_TRUE(splash);
    const TGeometry g = splash.Geometry();
    EXPECT_EQ(g.width, 480);
    EXPECT_EQ(g.height, 300);
    // Its picture is shown: the name's amber segments are lit.
    const QImage pixels = splash.Grab();
    int amber = 0;
    for (int x = 40; x < 440; ++x)
      if (qRed(pixels.pixel(x, 65)) > 200 && qBlue(pixels.pixel(x, 65)) < 150) ++amber;
    EXPECT_GT(amber, 40) << name;
    ASSERT_TRUE(main.Focus());
    EXPECT_TRUE(app.WindowGone(kSplashTitle)) << name;
  }
}

struct RenderOnX : ::testing::Test {
  TAppRun app;
  fs::path loop;
  TWindow main;

  void SetUp() override { TAMBORIX_REQUIRE_GUI_SERVER(); }

  void Start(int songBars, const std::string& settings) {
    loop = app.Folder() / "play.txp";
    played::WriteNoiseLoop(loop, songBars);
    // A first sample that rings on past the end of the song, so that the three rendering
    // methods give three different files.
    played::WriteNoise(app.Folder() / "a.wav", 40000, 1, 9000);
    WriteSettings(app, settings);
    ASSERT_TRUE(app.Start({loop.string(), "/NoSplash"}));
    main = app.WaitForWindow("^Tamborix");
    ASSERT_TRUE(main) << app.Log();
    ASSERT_TRUE(main.Focus());
    ASSERT_TRUE(WaitFor([&] { return main.Title() == "play.txp"; })) << main.Title();
  }

  // The focused OK button of the rendering window. The key goes to whatever has the focus:
  // sent to the window, its release would find the window gone and stay pressed.
  static void PressOk() { EXPECT_TRUE(xdriver::Run("xdotool key Return")); }

  // "Render WAV..." by its key, the dialog's own proposal (the loop's name with ".wav")
  // taken with Return; the rendering window.
  TWindow Render() {
    main.Key("ctrl+w");
    TWindow dialog = app.WaitForWindow("^Render loop to WAV file$", 5s);
    EXPECT_TRUE(dialog) << app.Log();
    if (!dialog) return TWindow();
    EXPECT_TRUE(dialog.Focus());
    EXPECT_TRUE(xdriver::Run("xdotool key Return"));
    TWindow window = app.WaitForWindow("^Rendering play\\.wav", 5s);
    if (window) {
      EXPECT_TRUE(window.Focus());
    }
    return window;
  }
};

TEST_F(RenderOnX, RenderWavWritesWhatTheCommandLineToolWritesWithTheSameRemainder) {
  Start(2, "Rendering Remainder=1\n");  // leave
  main.Key("l");                         // the whole song
  const fs::path out = app.Folder() / "play.wav";
  TWindow window = Render();
  ASSERT_TRUE(window) << app.Log();
  ASSERT_TRUE(WaitFor([&] { return window.Title() == "Rendering play.wav (done)"; }, 20s)) << window.Title();
  PressOk();
  EXPECT_TRUE(app.WindowGone("^Rendering "));

  const fs::path cli = app.Folder() / "cli.wav";
  const auto [made, said] = Capture(Quote(AppDir() + "/tamborix-cli") + " render --song --remainder leave " +
                                    Quote(loop.string()) + " " + Quote(cli.string()) + " 2>&1");
  ASSERT_TRUE(made) << said;
  const std::string rendered = ReadText(out), expected = ReadText(cli);
  ASSERT_GT(expected.size(), 46u + 2 * 16 * 5512 * 4 + 1000) << "two bars at 120 beats a minute, and the rest";
  EXPECT_TRUE(rendered == expected) << rendered.size() << " bytes against " << expected.size();
}

TEST_F(RenderOnX, CancelOrClosingWhileRenderingLeavesNoFile) {
  Start(512, "");  // the whole song: long enough to be caught while rendering
  main.Key("l");
  struct Way {
    const char* name;
    std::function<void(TWindow&)> stop;
  };
  const Way ways[] = {
      {"Cancel", [](TWindow& w) { w.Key("space"); }},  // the focused Cancel button
      {"close box", [](TWindow& w) { EXPECT_TRUE(w.Close()); }},
  };
  for (const Way& way : ways) {
    const fs::path out = app.Folder() / "play.wav";
    TWindow window = Render();
    ASSERT_TRUE(window) << way.name << "\n" << app.Log();
    way.stop(window);
    ASSERT_TRUE(WaitFor([&] { return window.Title().ends_with(" (done)"); }, 20s)) << way.name;
    EXPECT_TRUE(window.Exists()) << way.name << ": the window stays until OK";
    EXPECT_FALSE(fs::exists(out)) << way.name;
    PressOk();
    EXPECT_TRUE(app.WindowGone("^Rendering ")) << way.name;
    ASSERT_TRUE(main.Focus());
  }
  for (const auto& entry : fs::directory_iterator(app.Folder()))
    EXPECT_TRUE(entry.path().filename() != "play.wav" && !entry.path().filename().string().starts_with(".play.wav"))
        << entry.path() << " left behind";
}

}  // namespace
