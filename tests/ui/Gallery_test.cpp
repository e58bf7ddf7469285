// The gallery window: every control with the shipped styles.
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/gallery/Gallery.h"
#include "ui/controls/DragHandle.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/SegmentDisplay.h"
#include "ui/controls/ProgressGauge.h"
#include "ui/controls/Slider.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/Knob.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/WaveScope.h"
#include "ui/controls/PianoKeyboard.h"
#include "ui/skin/CaptionButtons.h"
#include "ui/skin/SkinMenuBar.h"
#include "ui/skin/WallpaperPanel.h"

namespace {

// The styles are read from the data folder of the source tree, whose path comes from the
// TAMBORIX_SOURCE_DIR definition.
const QString kAppFolder = QString(TAMBORIX_SOURCE_DIR) + "/data";

template <typename T>
int Count(QWidget& w) {
  // findChildren searches recursively, so controls nested inside panels are counted too; the size
  // is cast down from Qt's size type.
  return static_cast<int>(w.findChildren<T*>().size());
}

TEST(Gallery, RendersEveryControlWithTheDefaultStyleWithoutWarnings) {
  // The catcher is created before the window, so warnings raised while the window is built and
  // painted are collected for the check below.
  uitest::WarningCatcher warnings;
  TGalleryWindow gallery(kAppFolder);
  gallery.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
  const QImage shot = uitest::Grab(gallery);
  // The expected height is the sum 120 + 368 + 21 = 509.
  EXPECT_EQ(shot.size(), QSize(395, 120 + 368 + 21));
  EXPECT_TRUE(warnings.messages.isEmpty()) << warnings.messages.join("\n").toStdString();

  // These are lower bounds, so adding controls to the gallery keeps the test passing.
  EXPECT_GE(Count<TKnob>(gallery), 8);
  EXPECT_GE(Count<TSegmentDisplay>(gallery), 2);
  EXPECT_GE(Count<TDragSpinner>(gallery), 3);
  EXPECT_GE(Count<TNumberBox>(gallery), 1);
  EXPECT_GE(Count<TTrackSlider>(gallery), 7);
  EXPECT_GE(Count<TImageButton>(gallery), 20);
  EXPECT_GE(Count<TProgressGauge>(gallery), 1);
  EXPECT_GE(Count<TDragHandle>(gallery), 1);
  EXPECT_GE(Count<TWaveScope>(gallery), 3);
  EXPECT_GE(Count<TPeakMeter>(gallery), 1);
  EXPECT_GE(Count<TPianoKeyboard>(gallery), 1);
  EXPECT_GE(Count<TSmoothScrollBox>(gallery), 1);
  EXPECT_GE(Count<TSkinMenuBar>(gallery), 1);
  EXPECT_GE(Count<TWindowCommandButton>(gallery), 2);
  EXPECT_GE(Count<TCaptionButton>(gallery), 4);

  // Default's config.txt moved the panel's controls and greeted in the hint bar.
  auto* start = gallery.findChild<QWidget*>("StartButton");
  ASSERT_NE(start, nullptr);
  // The position is relative to the button's parent.
  EXPECT_EQ(start->pos(), QPoint(259, 5));
  EXPECT_EQ(gallery.InfoLabel()->text(), "WELCOME TO TAMBORIX");
  EXPECT_TRUE(gallery.StartSoundPlayed().endsWith("Default/StartSnd.WAV"));
  // The tempo digits read 140 in lit amber: something bright and warm inside their box.
  const QRect digits = gallery.findChild<QWidget*>("BPMDig")->geometry().translated(2, 49);
  int warm = 0;
  for (int y = digits.top(); y <= digits.bottom(); ++y)
    for (int x = digits.left(); x <= digits.right(); ++x) {
      const QRgb p = shot.pixel(x, y);
      // A pixel counts as warm when red is above 200, green above 100 and blue below 120.
      if (qRed(p) > 200 && qGreen(p) > 100 && qBlue(p) < 120) ++warm;
    }
  EXPECT_GT(warm, 20);
}

TEST(Gallery, MenuBarOpensSubmenusAndSlidesToTheNeighbour) {
  TGalleryWindow gallery(kAppFolder);
  gallery.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
  auto* bar = gallery.findChild<TSkinMenuBar*>("NewMainMenu");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->Items().size(), 7u);
  EXPECT_EQ(bar->size(), QSize(gallery.Style().menuItems.Width(), 20));  // the picture's size
  const auto& items = bar->Items();
  // The items sit edge to edge: item 1 starts at the first separator, item 0 fills everything up
  // to it, and the last item ends at the bar's right edge.
  EXPECT_EQ(items[1].left, (*gallery.Style().config.menuSep)[0]);
  EXPECT_EQ(items[0].width, items[1].left);
  EXPECT_EQ(items[6].left + items[6].width, bar->width());
  // The boundary pixel belongs to the item on the right, and one pixel to its left belongs to the
  // previous item.
  EXPECT_EQ(bar->ItemAt(items[2].left), 2);
  EXPECT_EQ(bar->ItemAt(items[2].left - 1), 1);

  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, {items[0].left + 3, 10});
  ASSERT_EQ(bar->OpenIndex(), 0);
  QMenu* open = bar->OpenMenu();
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->isVisible());
  EXPECT_TRUE(bar->Items()[0].highlighted);
  // The popup opens directly under the bar, aligned with the bar's own left edge.
  EXPECT_EQ(open->pos(), bar->mapToGlobal(QPoint(0, bar->height())));
  // The open menu holds the mouse; moving over the next item switches without a click.
  const QPoint overEdit = open->mapFromGlobal(bar->mapToGlobal(QPoint(items[1].left + 4, 10)));
  QTest::mouseMove(open, overEdit);
  // QTRY_COMPARE polls, because the switch to the next menu happens through queued events.
  QTRY_COMPARE(bar->OpenIndex(), 1);
  EXPECT_FALSE(bar->Items()[0].highlighted);
  QMenu* edit = bar->OpenMenu();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isVisible());
  // A press on the open item only closes it.
  QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, edit->mapFromGlobal(bar->mapToGlobal(QPoint(items[1].left + 4, 10))));
  QTRY_COMPARE(bar->OpenIndex(), -1);
  // After a short wait the check is repeated, so a menu that opened again late would still be
  // caught.
  QTest::qWait(20);
  EXPECT_EQ(bar->OpenIndex(), -1);
  EXPECT_FALSE(edit->isVisible());
}

TEST(Gallery, MenusOpenUpwardWhenTheBarSitsAtTheBottom) {
  TGalleryWindow gallery(kAppFolder);
  // The window is moved down to leave room above the bar for an upward menu.
  gallery.move(100, 400);
  gallery.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
  auto* bar = gallery.findChild<TSkinMenuBar*>("NewMainMenu");
  ASSERT_NE(bar, nullptr);
  bar->SetPopupUpward(true);
  bar->OpenItem(4);
  QMenu* open = bar->OpenMenu();
  ASSERT_NE(open, nullptr);
  // QRect::bottom() is inclusive, so bottom + 1 is the first row of the bar: the menu ends exactly
  // where the bar begins.
  EXPECT_EQ(open->geometry().bottom() + 1, bar->mapToGlobal(QPoint(0, 0)).y());
  // Opening upward, the menu lines up with item 4's left edge rather than with the bar's left
  // edge.
  EXPECT_EQ(open->x(), bar->mapToGlobal(QPoint(bar->Items()[4].left, 0)).x());
  open->close();
}

TEST(Gallery, ChoosingTheSecondStyleRecoloursAndReshapes) {
  TGalleryWindow gallery(kAppFolder);
  EXPECT_TRUE(gallery.mask().isEmpty());
  const QImage defaultDigits = gallery.Style().digits.Image(2);
  gallery.LoadStyle("Glacier");
  EXPECT_EQ(gallery.InfoLabel()->text(), "GLACIER STYLE");
  // The Glacier mask leaves out points near both top corners and keeps a point in the middle of
  // the window.
  EXPECT_FALSE(gallery.mask().contains(QPoint(1, 1)));
  EXPECT_FALSE(gallery.mask().contains(QPoint(393, 1)));
  EXPECT_TRUE(gallery.mask().contains(QPoint(200, 300)));
  EXPECT_NE(gallery.Style().digits.Image(2), defaultDigits);
  // A file that Glacier does not provide is found in the Default style instead.
  EXPECT_TRUE(gallery.Style().FindFile("MiddleWheel.bmp").endsWith("Default/MiddleWheel.bmp"));
  // Loading Default again removes the mask and restores the original digit images.
  gallery.LoadStyle("Default");
  EXPECT_TRUE(gallery.mask().isEmpty());
  EXPECT_EQ(gallery.Style().digits.Image(2), defaultDigits);
}

}  // namespace
