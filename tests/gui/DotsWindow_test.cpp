// The dots window of the real program on an X server: F10 shows it at the size the
// channels ask for, a double-click doubles its cells, a right click closes it and clears
// the menu's check mark (so that F10 shows it again); while the demo plays its cells light
// up, and after a stop they fade back to dark.
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/JackProbe.h"
#include "support/XDriver.h"

namespace {

using namespace xdriver;

TEST(DotsOnX, F10ShowsItADoubleClickResizesItAndARightClickClosesIt) {
  TAMBORIX_REQUIRE_GUI_SERVER();
  TAppRun app;
  fs::create_directories(app.Folder() / "config" / "Tamborix");
  {
    std::ofstream ini(app.Folder() / "config" / "Tamborix" / "Tamborix.conf");
    ini << "[TX SETTINGS]\nSplash Screen=0\nDS Driver=99\nWindowX=400\nWindowY=30\n";
  }
  ASSERT_TRUE(app.Start({"/NoSplash"}));
  TWindow main = app.WaitForWindow("^Tamborix$");
  ASSERT_TRUE(main) << app.Log();
  ASSERT_TRUE(main.Focus());
  // The demo loop's channels, one row of 12 pixels each.
  const nlohmann::json demo = LoopInfo(fs::path(AppDir()) / "Default" / "Default.txp");
  ASSERT_TRUE(demo.is_object());
  const int channels = static_cast<int>(demo.at("channels").size());

  main.Key("F10");
  TWindow dots = app.WaitForWindow("^Visual$");
  ASSERT_TRUE(dots) << app.Log();
  EXPECT_TRUE(WaitFor([&] { return dots.Geometry().width == 199 && dots.Geometry().height == channels * 12 + 1; }))
      << dots.Geometry().width << "x" << dots.Geometry().height;
  dots.DoubleClick(40, 5);
  EXPECT_TRUE(WaitFor([&] { return dots.Geometry().width == 397 && dots.Geometry().height == channels * 24 + 1; }))
      << dots.Geometry().width << "x" << dots.Geometry().height;

  dots.Click(40, 5, 3);
  EXPECT_TRUE(app.WindowGone("^Visual$"));
  ASSERT_TRUE(main.Focus());
  main.Key("F10");
  TWindow again = app.WaitForWindow("^Visual$", 5s);
  ASSERT_TRUE(again) << "F10 after the right click did not show the window again";
  EXPECT_EQ(again.Geometry().width, 397);  // the cell size survives hiding
}

// Pixels that differ between two grabs of one window.
int ChangedPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int changed = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
  return changed;
}

TEST(DotsOnX, PlayingStepsLightTheirCellsWhichFadeToDarkAfterTheStop) {
  TAMBORIX_REQUIRE_GUI_SERVER();
  if (!JackServerExpected()) GTEST_SKIP() << "needs the JACK server that tools/run-tests.sh starts";
  const std::optional<int> output = JackOutputIndex();
  ASSERT_TRUE(output) << "no JACK output among the program's sound outputs";
  TAppRun app;
  fs::create_directories(app.Folder() / "config" / "Tamborix");
  {
    std::ofstream ini(app.Folder() / "config" / "Tamborix" / "Tamborix.conf");
    ini << "[TX SETTINGS]\nSplash Screen=0\nDS Driver=" << *output << "\nWindowX=400\nWindowY=30\n";
  }
  ASSERT_TRUE(app.Start({"/NoSplash"}));
  TWindow main = app.WaitForWindow("^Tamborix$");
  ASSERT_TRUE(main) << app.Log();
  ASSERT_TRUE(main.Focus());
  main.Key("F10");
  TWindow dots = app.WaitForWindow("^Visual$");
  ASSERT_TRUE(dots) << app.Log();
  // Showing the window flashes every cell; a quarter of a second later all are dark.
  std::this_thread::sleep_for(500ms);
  const QImage dark = dots.Grab();
  ASSERT_FALSE(dark.isNull());
  ASSERT_TRUE(main.Focus());

  main.Key("space");
  int mostLit = 0;
  for (int grab = 0; grab < 40; ++grab) {
    mostLit = std::max(mostLit, ChangedPixels(dark, dots.Grab()));
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_GT(mostLit, 0) << "no cell lit up during two seconds of the demo";

  main.Key("space");
  // Eight ticks of the 64 Hz display after the last sounding step; a busy machine may slow
  // the ticks, never add any.
  EXPECT_TRUE(WaitFor([&] { return ChangedPixels(dark, dots.Grab()) == 0; }, 3s)) << "the cells stayed lit after the stop";
}

}  // namespace
