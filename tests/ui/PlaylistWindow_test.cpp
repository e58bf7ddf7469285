// The playlist window with real mouse events: what the playlist holds afterwards, the
// shading of the edited pattern and the song position, its place in the settings and the
// main window's commands that show it.
#include <QPushButton>
#include <QScrollBar>

#include "SideWindowFixture.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/UiHelpers.h"
#include "ui/panels/HintBar.h"
#include "ui/panels/RemotePanel.h"

namespace {

struct PlaylistWindowTest : SideWindowFixture {
  TPlaylistWindow* playlist = nullptr;

  TPlaylistWindow& ShowPlaylist() {
    Open();
    Engine().Playlist().Clear();
    Song().SetModified(false);
    Key(Qt::Key_L, Qt::ControlModifier);
    playlist = qobject_cast<TPlaylistWindow*>(window->PlaylistWindow());
    EXPECT_NE(playlist, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(playlist));
    return *playlist;
  }
  QWidget* Cells() { return playlist->Grid().viewport(); }
  QPoint At(int column, int row) { return playlist->Grid().CellRect({column, row}).center(); }
  // A drag through cells with one button, pressed at the first.
  void Drag(Qt::MouseButton button, std::initializer_list<TGridCell> cells) {
    bool first = true;
    QPoint last;
    for (const TGridCell& c : cells) {
      last = At(c.column, c.row);
      if (first)
        QTest::mousePress(Cells(), button, Qt::NoModifier, last);
      else
        QTest::mouseMove(Cells(), last);
      first = false;
    }
    QTest::mouseRelease(Cells(), button, Qt::NoModifier, last);
  }
  const std::vector<int16_t>& Bar(int bar) { return Engine().Playlist().Bar(bar); }
  QRgb PixelOf(int column, int row) {
    const QImage image = uitest::Grab(*Cells());
    return image.pixel(playlist->Grid().CellRect({column, row}).topLeft() + QPoint(1, 1));
  }
};

TEST_F(PlaylistWindowTest, CtrlLShowsItBesideTheMainWindowAndClosingUnchecksTheItem) {
  TPlaylistWindow& p = ShowPlaylist();
  EXPECT_EQ(p.windowTitle(), "Playlist");
  EXPECT_TRUE(Checked("&Loop playlist"));
  EXPECT_TRUE(p.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(p.frameGeometry().right() + 1, window->frameGeometry().left());
  p.close();
  EXPECT_FALSE(Checked("&Loop playlist"));
  // A right click on the loop button shows it again.
  QWidget* loop = window->Remote().LoopButton();
  QTest::mouseClick(loop, Qt::RightButton, Qt::NoModifier, loop->rect().center());
  EXPECT_TRUE(p.isVisible());
  EXPECT_TRUE(Checked("&Loop playlist"));
  window->activateWindow();  // as a click on it would
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_FALSE(p.isVisible());
  EXPECT_FALSE(Checked("&Loop playlist"));
}

TEST_F(PlaylistWindowTest, MouseEditsFillBarsMoveTheLoopBackRowAndInsertAndDeleteBars) {
  ShowPlaylist();
  Drag(Qt::LeftButton, {{1, 1}, {2, 1}, {2, 2}, {3, 2}});
  EXPECT_EQ(Bar(0), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(Bar(1), (std::vector<int16_t>{2, 3}));
  EXPECT_TRUE(Song().Modified());
  EXPECT_EQ(window->HintBar().Text(), "Bar 1 pattern 3");
  Drag(Qt::LeftButton, {{4, 4}});
  Drag(Qt::RightButton, {{2, 2}});
  EXPECT_EQ(Bar(1), (std::vector<int16_t>{3}));
  EXPECT_EQ(Engine().Playlist().SongLength(), 3);

  // The right button on a bar header moves the loop-back row.
  Song().SetModified(false);
  Drag(Qt::RightButton, {{0, 3}});
  EXPECT_EQ(Engine().Playlist().LoopBackRow(), 2);
  EXPECT_TRUE(Song().Modified());
  EXPECT_EQ(Engine().Playlist().WrapPosition(4), 2);

  // The cursor is on bar 3 after the last edit: Insert pushes it down, "Del bar" takes bar 1.
  Drag(Qt::LeftButton, {{5, 4}});
  QTest::keyClick(Cells(), Qt::Key_Insert);
  EXPECT_TRUE(Bar(3).empty());
  EXPECT_EQ(Bar(4), (std::vector<int16_t>{4, 5}));
  Drag(Qt::LeftButton, {{7, 2}});
  Drag(Qt::LeftButton, {{7, 2}});  // a second click on the same cell leaves it set
  EXPECT_EQ(Bar(1), (std::vector<int16_t>{3, 7}));
  QTest::mouseClick(playlist->DelBarButton(), Qt::LeftButton);
  EXPECT_EQ(Bar(0), (std::vector<int16_t>{1, 2}));
  EXPECT_TRUE(Bar(1).empty());
  EXPECT_EQ(Bar(3), (std::vector<int16_t>{4, 5}));
  EXPECT_TRUE(Bar(511).empty());
}

TEST_F(PlaylistWindowTest, WithOneMouseButtonALeftDragTogglesFromItsFirstCell) {
  settings.WriteBool(MainSettingsKey("Mouse Use"), false);
  ShowPlaylist();
  Drag(Qt::LeftButton, {{6, 1}, {6, 2}, {6, 3}});
  EXPECT_TRUE(Engine().Playlist().CellIsSet(6, 1));
  Drag(Qt::LeftButton, {{6, 2}, {6, 3}});
  EXPECT_TRUE(Engine().Playlist().CellIsSet(6, 0));
  EXPECT_FALSE(Engine().Playlist().CellIsSet(6, 1));
  EXPECT_FALSE(Engine().Playlist().CellIsSet(6, 2));
}

TEST_F(PlaylistWindowTest, HeadersSelectThePatternAndTheShadingFollowsItAndTheSongPositionKeys) {
  ShowPlaylist();
  Drag(Qt::LeftButton, {{5, 0}});
  EXPECT_EQ(Song().EditedPattern(), 5);
  EXPECT_EQ(window->Remote().PatUpDown()->Value(), 5);
  EXPECT_EQ(PixelOf(5, 10), ToQColor(0xFFEFEF).rgb());
  EXPECT_EQ(PixelOf(6, 10), ToQColor(0xFFFFFF).rgb());
  EXPECT_EQ(PixelOf(6, 6), ToQColor(0xF4F4F4).rgb());

  // Numeric-keypad * and / move the song position; its row darkens.
  Engine().Playlist().SetPlaylistCell(1, 9, true);
  Engine().Sequencer().JumpToPosition(0);
  QTest::keyClick(window.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
  QTest::keyClick(window.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
  QTest::keyClick(window.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
  QTest::keyClick(window.get(), Qt::Key_Slash, Qt::KeypadModifier);
  EXPECT_EQ(Engine().Sequencer().SongPosition(), 2);
  EXPECT_EQ(PixelOf(6, 3), ToQColor(0xFFEFEF).rgb());
  EXPECT_EQ(PixelOf(6, 4), ToQColor(0xFFFFFF).rgb());
  // A left click on a bar header jumps there.
  Drag(Qt::LeftButton, {{0, 6}});
  EXPECT_EQ(Engine().Sequencer().SongPosition(), 5);
  EXPECT_EQ(PixelOf(6, 6), ToQColor(0xF4E4E4).rgb());
  EXPECT_FALSE(Song().Modified());
}

TEST_F(PlaylistWindowTest, BoundsAreStoredUnderPlayListForm) {
  settings.WriteInteger("TX SETTINGS/PlayListForm/Left", 30);
  settings.WriteInteger("TX SETTINGS/PlayListForm/Top", 40);
  settings.WriteInteger("TX SETTINGS/PlayListForm/Width", 23 + 10 * 13 + 20);
  settings.WriteInteger("TX SETTINGS/PlayListForm/Height", 300);
  settings.WriteBool(MainSettingsKey("Auto Arrange"), false);
  TPlaylistWindow& p = ShowPlaylist();
  EXPECT_EQ(p.pos(), QPoint(30, 40));
  EXPECT_EQ(p.size(), QSize(23 + 10 * 13 + 20, 300)) << "base " << p.baseSize().width() << "x" << p.baseSize().height();
  p.move(70, 80);
  window->SaveSettings();
  EXPECT_EQ(settings.ReadInteger("TX SETTINGS/PlayListForm/Left", 0), 70);
  EXPECT_EQ(settings.ReadInteger("TX SETTINGS/PlayListForm/Top", 0), 80);
  EXPECT_EQ(settings.ReadInteger("TX SETTINGS/PlayListForm/Height", 0), 300);
  // Resizing goes by whole cells beside the headers, at least four columns and one row.
  EXPECT_EQ(p.sizeIncrement(), QSize(13, 13));
  const QSize chrome = p.Grid().Chrome();
  EXPECT_EQ(p.minimumWidth(), chrome.width() + 23 + 4 * 13);
  EXPECT_EQ(p.minimumHeight() - p.baseSize().height(), 13);
}

TEST_F(PlaylistWindowTest, InsertPatternInPlaylistUsesTheCursorWhileShownAndTheEndWhileHidden) {
  ShowPlaylist();
  Engine().Edit().PatternSelectorChange(9);
  Drag(Qt::LeftButton, {{1, 5}});
  QTest::keyClick(Cells(), Qt::Key_I, Qt::ControlModifier);  // the main menu's keys work here too
  EXPECT_EQ(Bar(4), (std::vector<int16_t>{1, 9}));
  EXPECT_EQ(Engine().Playlist().CursorRow(), 6);
  Drag(Qt::LeftButton, {{3, 2}});
  QTest::keyClick(Cells(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_FALSE(playlist->isVisible());
  // Hidden: the pattern goes to the bar after the song's end, not to the cursor's bar 1.
  Key(Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(Bar(5), (std::vector<int16_t>{9}));
  EXPECT_EQ(Bar(1), (std::vector<int16_t>{3}));
}

}  // namespace
