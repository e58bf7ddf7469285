// The dots window of the real program on an X server: F10 shows it at the size the
// channels ask for, a double-click doubles its cells, a right click closes it and clears
// the menu's check mark (so that F10 shows it again).
#include <filesystem>
#include <fstream>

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

}  // namespace
