// The dots window from the main window: F10, the fade of a fired step over the scope
// timer's ticks read from grabs, the size toggle, its height following the channels,
// dragging and the right click that closes it.
#include "SideWindowFixture.h"
#include "base/Colour.h"
#include "ui/controls/UiHelpers.h"
#include "ui/panels/HintBar.h"
#include "ui/panels/RemotePanel.h"

namespace {

struct DotsWindowTest : SideWindowFixture {
  TDotsWindow* dots = nullptr;

  TDotsWindow& ShowDots() {
    Open();
    Key(Qt::Key_F10);
    dots = qobject_cast<TDotsWindow*>(window->DotsWindow());
    EXPECT_NE(dots, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dots));
    return *dots;
  }
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) emit window->Remote().ScopeTicked();
    QCoreApplication::processEvents();
  }
  // The two stripe colours of a cell, read from a grab: odd pixel row, even pixel row.
  std::pair<QRgb, QRgb> CellColours(const TGridRect& cell) {
    const QImage image = uitest::Grab(*dots);
    const int oddRow = cell.y % 2 == 1 ? cell.y : cell.y + 1;
    return {image.pixel(cell.x + 1, oddRow), image.pixel(cell.x + 1, oddRow + 1)};
  }
  std::pair<QRgb, QRgb> Expected(int intensity, uint32_t channelColour) {
    const uint32_t c = DotColour(intensity, channelColour);
    return {ToQColor(c).rgb(), ToQColor(DotStripeColour(c)).rgb()};
  }
};

TEST_F(DotsWindowTest, AFiredStepLightsItsDotAndFadesToDarkInEightMoreTicks) {
  TDotsWindow& d = ShowDots();
  EXPECT_TRUE(Checked("&Dots window"));
  EXPECT_EQ(d.windowTitle(), "Visual");
  EXPECT_EQ(d.size(), QSize(199, Song().ChannelCount() * 12 + 1));
  const uint32_t colour = MakeColour(230, 40, 20);
  Song().Channel(1).colour = colour;
  // Showing flashes every dot; nine ticks leave all of them dark.
  EXPECT_EQ(Song().Channel(0).dots[3].load(), dots::kStepFlash);
  Tick(9);
  EXPECT_EQ(CellColours(d.Geometry().StepCell(1, 3)), Expected(0, colour));

  // The trigger of a step on channel 1 at step 3.
  Song().Channel(1).drumNote = 38;
  Song().Channel(1).SetStepMask(Song().EditedPattern(), 0xFFFF);
  Engine().Sequencer().SendChannelNote(1, 100, 1, 3);
  const int expected[] = {256, 224, 192, 160, 128, 96, 64, 32, 0};
  for (int tick = 0; tick < 9; ++tick) {
    Tick();
    EXPECT_EQ(CellColours(d.Geometry().StepCell(1, 3)), Expected(expected[tick], colour)) << "tick " << tick + 1;
    // The channel's own dot fades twice as fast.
    EXPECT_EQ(CellColours(d.Geometry().ChannelCell(1)), Expected(std::max(0, 256 - 64 * tick), colour)) << "tick " << tick + 1;
    EXPECT_EQ(CellColours(d.Geometry().StepCell(1, 4)), Expected(0, colour));
  }
  EXPECT_EQ(CellColours(d.Geometry().StepCell(1, 3)).first, ToQColor(dots::kDarkColour).rgb());
  // No ticks reach a hidden window.
  Key(Qt::Key_F10);
  EXPECT_FALSE(d.isVisible());
  Engine().Sequencer().SendChannelNote(1, 100, 1, 3);
  Tick(3);
  EXPECT_EQ(Song().Channel(1).dots[3].load(), dots::kStepFlash);
}

TEST_F(DotsWindowTest, DoubleClickTogglesTheSizeAndTheHeightFollowsTheChannels) {
  TDotsWindow& d = ShowDots();
  const int channels = Song().ChannelCount();
  QTest::mouseDClick(&d, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
  EXPECT_EQ(d.size(), QSize(397, channels * 24 + 1));
  Key(Qt::Key_D, Qt::ControlModifier);  // add a channel
  ASSERT_EQ(Song().ChannelCount(), channels + 1);
  EXPECT_EQ(d.size(), QSize(397, (channels + 1) * 24 + 1));
  QTest::mouseDClick(&d, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
  EXPECT_EQ(d.size(), QSize(199, (channels + 1) * 12 + 1));
}

TEST_F(DotsWindowTest, DraggingMovesItMovingShowsTheChannelAndARightClickClosesIt) {
  TDotsWindow& d = ShowDots();
  Song().SetChannelName(2, "Snare");
  d.move(100, 100);
  QTest::mousePress(&d, Qt::LeftButton, Qt::NoModifier, QPoint(5, 2 * 12 + 2));
  QTest::mouseMove(&d, QPoint(25, 2 * 12 + 8));
  QTest::mouseRelease(&d, Qt::LeftButton, Qt::NoModifier, QPoint(25, 2 * 12 + 8));
  EXPECT_EQ(d.pos(), QPoint(120, 106));
  EXPECT_EQ(window->HintBar().Text(), "Snare");

  QTest::mouseClick(&d, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(Checked("&Dots window"));
}

}  // namespace
