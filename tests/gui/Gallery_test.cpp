// The real program on an X server: the controls gallery answers real clicks, and closes
// when asked as a window manager would.
#include "support/XDriver.h"

namespace {

using namespace xdriver;

// The loop button of the gallery's remote panel, in window pixels.
constexpr int kLoopX = 236, kLoopY = 78;
constexpr int kLoopLeft = 224, kLoopTop = 56, kLoopWidth = 24, kLoopHeight = 36;

TEST(GalleryOnX, ClicksLatchTheLoopButtonAndTheWindowClosesOnRequest) {
  TAMBORIX_REQUIRE_GUI_SERVER();
  TAppRun app;
  ASSERT_TRUE(app.Start({"--gallery"}));
  const TWindow window = app.WaitForWindow("^Tamborix controls$");
  ASSERT_TRUE(window) << app.Log();
  EXPECT_EQ(window.Title(), "Tamborix controls");
  const TGeometry size = window.Geometry();
  EXPECT_EQ(size.width, 395);

  // Activate the window first: the first click would otherwise also change its caption.
  window.Click(size.width / 2, 5);
  const QImage before = window.Grab();
  ASSERT_FALSE(before.isNull());
  EXPECT_EQ(before.width(), size.width);
  EXPECT_EQ(before.height(), size.height);

  window.Click(kLoopX, kLoopY);
  QImage down;
  ASSERT_TRUE(WaitFor([&] {
    down = window.Grab();
    return RegionDiffers(before, down, kLoopLeft, kLoopTop, kLoopWidth, kLoopHeight);
  })) << "the loop button did not go down";
  app.Keep(down, "loop-down.png");

  window.Click(kLoopX, kLoopY);
  ASSERT_TRUE(WaitFor([&] {
    return !RegionDiffers(before, window.Grab(), kLoopLeft, kLoopTop, kLoopWidth, kLoopHeight);
  })) << "the loop button did not come up again";

  ASSERT_TRUE(window.Close());
  EXPECT_EQ(app.WaitForExit(), 0) << app.Log();
}

}  // namespace
