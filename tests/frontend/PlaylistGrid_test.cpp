/*
 * Tests the playlist grid's pure helpers and its mouse handler. The geometry helpers turn a pixel
 * and a scroll origin into a cell or a rectangle: column 0 and row 0 are headers 22 pixels wide
 * plus a grid line, and every other cell is 12 pixels plus a line. Row r stands for bar r-1 and
 * column c for pattern c. The look helpers derive hints and shades from a cell and the song's
 * state. TPlaylistMouse, bound to a real engine, turns press, move and release calls into
 * playlist, loop-back, edited-pattern and song-position changes.
 */
#include "frontend/PlaylistGrid.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/TestHost.h"

namespace {

using namespace playlist_grid;

// Each case gives a pixel, the first shown column and row, and the cell expected there, or nothing
// when the pixel is off the grid.
TEST(PlaylistGridGeometry, HitTestingFollowsHeadersCellsAndScrolling) {
  struct Case {
    int x, y, left, top;
    std::optional<TGridCell> cell;
  };
  const Case cases[] = {
      {0, 0, 1, 1, TGridCell{0, 0}},
      {22, 22, 1, 1, TGridCell{0, 0}},     // the header's grid line still belongs to it
      {23, 23, 1, 1, TGridCell{1, 1}},
      {35, 35, 1, 1, TGridCell{1, 1}},     // 23 + 12 = the first cell's grid line
      {36, 36, 1, 1, TGridCell{2, 2}},
      {10, 40, 1, 1, TGridCell{0, 2}},     // bar header of bar 1
      {40, 10, 1, 1, TGridCell{2, 0}},     // pattern header of pattern 2
      {23, 23, 50, 100, TGridCell{50, 100}},
      {10, 23, 50, 100, TGridCell{0, 100}},
      {23 + 13, 23, 998, 512, TGridCell{999, 512}},
      {23 + 13 * 2, 23, 998, 512, std::nullopt},  // past pattern 999
      {23, 23 + 13, 998, 512, std::nullopt},      // past bar 511
      {-1, 5, 1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    // A scroll origin of {1, 1} is unscrolled. For example, x 36 with left 1 gives (36 - 23) / 13
    // = 1 cell past the first shown column, so column 2.
    const auto cell = PlaylistCellAt(c.x, c.y, {c.left, c.top});
    EXPECT_EQ(cell, c.cell) << c.x << "," << c.y << " scrolled " << c.left << "," << c.top;
    // Round trip: any hit cell's rectangle must contain the pixel, with the right edge counted in
    // because the grid line belongs to the cell on its left.
    if (cell) {
      const auto rect = PlaylistCellRect(*cell, {c.left, c.top});
      ASSERT_TRUE(rect);
      EXPECT_GE(c.x, rect->x);
      EXPECT_LE(c.x, rect->x + rect->width);
    }
  }
  // Column 5 lies left of the first shown column 6, so it has no rectangle.
  EXPECT_FALSE(PlaylistCellRect({5, 1}, {6, 1}));  // scrolled away
  // With top 2, row 3 is the second shown row, so it starts one cell below the header at y 23 +
  // 13. Header cells are 22 pixels wide.
  EXPECT_EQ(PlaylistCellRect({0, 3}, {1, 2}), (TGridRect{0, 23 + 13, 22, 12}));
}

// Extents round down to whole cells after the header, for example 288 - 23 = 265 gives 20 cells,
// or 283 pixels. Short extents grow to the minimum: 4 columns or 1 row, as expected here.
TEST(PlaylistGridGeometry, ResizingSnapsToWholeCellsWithAMinimum) {
  EXPECT_EQ(SnapPlaylistExtent(288, kPlaylistMinimumColumns), 23 + 20 * 13);
  EXPECT_EQ(SnapPlaylistExtent(23 + 20 * 13 + 12, kPlaylistMinimumColumns), 23 + 20 * 13);
  EXPECT_EQ(SnapPlaylistExtent(10, kPlaylistMinimumColumns), 23 + 4 * 13);
  EXPECT_EQ(SnapPlaylistExtent(10, kPlaylistMinimumRows), 23 + 13);
  // A partly shown cell does not count: 7 spare pixels add nothing to 5 cells.
  EXPECT_EQ(PlaylistVisibleCells(23 + 5 * 13 + 7), 5);
  // The result is the first value minus the second (400 - 290 = 110), but never left of the third,
  // the screen's left edge.
  EXPECT_EQ(AutoArrangedLeft(400, 290, 0), 110);
  EXPECT_EQ(AutoArrangedLeft(100, 290, 0), 0);  // no room: it stays on the screen
  EXPECT_EQ(AutoArrangedLeft(100, 290, -1280), -190);
}

// Row 4 is bar 3 and column 7 is pattern 7. The corner header has no hint.
TEST(PlaylistGridLook, HintsAndShadesOfCells) {
  EXPECT_EQ(PlaylistCellHint({7, 4}), "Bar 3 pattern 7");
  EXPECT_EQ(PlaylistCellHint({0, 4}), "Bar 3");
  EXPECT_EQ(PlaylistCellHint({7, 0}), "Pattern 7");
  EXPECT_EQ(PlaylistCellHint({0, 0}), "");

  // A loopBackRow of 2 marks the header of row 3.
  const TPlaylistShade shade{/*editedPattern*/ 3, /*songPosition*/ 5, /*loopBackRow*/ 2};
  struct Case {
    TGridCell cell;
    uint32_t colour;
  };
  // Cells alternate in bands of four bars. The edited column and the position row each subtract
  // 0x001010, so both together give 0xF4D4D4 from 0xF4F4F4.
  const Case cases[] = {
      {{1, 1}, 0xFFFFFF},              // bars 0-3
      {{1, 5}, 0xF4F4F4},              // bars 4-7
      {{1, 9}, 0xFFFFFF},              // bars 8-11
      {{3, 1}, 0xFFEFEF},              // the edited pattern's column
      {{1, 6}, 0xF4E4E4},              // the song position's row (bar 5)
      {{3, 6}, 0xF4D4D4},              // both
      {{0, 1}, 0xC0C0C0},
      {{0, 5}, 0xB5B5B5},
      {{0, 3}, 0xA8A8C0},              // the loop-back header
      {{3, 0}, 0xC0B0B0},              // the edited pattern's header
      {{0, 0}, 0xC0C0C0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaylistCellColour(c.cell, shade), c.colour) << c.cell.column << "," << c.cell.row;
  // A position of -1 leaves only the edited pattern 1's shading.
  EXPECT_EQ(PlaylistCellColour({1, 1}, {1, -1, 0}), 0xFFEFEFu);  // no position row when stopped
  EXPECT_EQ(PlaylistHeaderLight(0xC0C0C0), 0xE8E8E8u);
  EXPECT_EQ(PlaylistHeaderDark(0xC0C0C0), 0x707070u);
  EXPECT_EQ(PlaylistFocusFrame(0xFFFFFF), 0xAFAFFFu);
  // Each byte is subtracted separately and stops at zero: 0x10 - 0x18 gives 0, 0x20 - 0x18 gives
  // 0x08.
  EXPECT_EQ(SubtractColour(0x102030, 0x181818), 0x000818u);
}

// Members are initialised in declaration order, so engine must follow host and dialogs, and
// playlist and mouse must follow engine.
struct PlaylistMouseTest : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  TPlaylist& playlist = engine.Playlist();
  TPlaylistMouse mouse{engine};
  std::string hint;
  void SetUp() override {
    // The song must exist before any drag. It starts unmodified, which the header test relies on.
    engine.CreateInitialSong();
    mouse.showHint = [this](const std::string& h) { hint = h; };
  }
  // A left or right drag through cells, pressing at the first.
  void Drag(std::initializer_list<TGridCell> cells, bool left, bool right) {
    // The first cell is pressed and the rest are moved over, so a one-cell list is a plain click.
    // Release always ends the drag.
    bool first = true;
    for (const TGridCell& c : cells) {
      if (first)
        mouse.Press(c, left, right);
      else
        mouse.Move(c, left, right);
      first = false;
    }
    mouse.Release();
  }
};

// With both buttons, the left button sets and the right button clears. Row 1 is bar 0 and row 2 is
// bar 1, and the cursor and hint follow the last cell.
TEST_F(PlaylistMouseTest, BothButtonsSetAndClearCellsAndMarkTheSongModified) {
  mouse.useBothButtons = true;
  Drag({{2, 1}, {2, 2}, {3, 2}}, true, false);
  EXPECT_EQ(playlist.Bar(0), (std::vector<int16_t>{2}));
  EXPECT_EQ(playlist.Bar(1), (std::vector<int16_t>{2, 3}));
  EXPECT_TRUE(engine.Song().Modified());
  EXPECT_EQ(mouse.Cursor(), (TGridCell{3, 2}));
  EXPECT_EQ(hint, "Bar 1 pattern 3");

  Drag({{2, 2}}, false, true);
  EXPECT_EQ(playlist.Bar(1), (std::vector<int16_t>{3}));
  // Moving without a button only shows the hint.
  mouse.Move(TGridCell{5, 9}, false, false);
  EXPECT_EQ(hint, "Bar 8 pattern 5");
  EXPECT_TRUE(playlist.Bar(8).empty());
}

// In one-button mode the first cell's state decides for the whole drag. Pattern 4 is preset in bar
// 2 (row 3), so the first drag, starting empty in bar 0, fills bars 0 to 2.
TEST_F(PlaylistMouseTest, WithOneButtonALeftDragTogglesByItsFirstCell) {
  mouse.useBothButtons = false;
  playlist.SetPlaylistCell(4, 2, true);
  // Starting on an empty cell fills every cell passed, the filled one included.
  Drag({{4, 1}, {4, 2}, {4, 3}}, true, false);
  for (int bar = 0; bar < 3; ++bar) EXPECT_TRUE(playlist.CellIsSet(4, bar)) << bar;
  // Starting on a filled cell empties every cell passed.
  Drag({{4, 2}, {4, 3}, {4, 4}}, true, false);
  EXPECT_TRUE(playlist.CellIsSet(4, 0));
  for (int bar = 1; bar < 4; ++bar) EXPECT_FALSE(playlist.CellIsSet(4, bar)) << bar;
  // The right button alone clears.
  Drag({{4, 1}}, false, true);
  EXPECT_FALSE(playlist.CellIsSet(4, 0));
}

// A left click on a pattern header selects that pattern without touching the song. A right drag on
// bar headers moves the loop-back to the last row's bar: row 5, bar 4.
TEST_F(PlaylistMouseTest, HeadersSelectPatternsMoveTheLoopBackRowAndJump) {
  Drag({{7, 0}}, true, false);
  EXPECT_EQ(engine.Song().EditedPattern(), 7);
  EXPECT_FALSE(engine.Song().Modified());

  Drag({{0, 4}, {0, 5}}, false, true);
  EXPECT_EQ(playlist.LoopBackRow(), 4);
  EXPECT_TRUE(engine.Song().Modified());

  playlist.SetPlaylistCell(1, 1, true);
  playlist.SetPlaylistCell(1, 10, true);
  // A left click on bar header row 6 jumps the sequencer to bar 5.
  Drag({{0, 6}}, true, false);
  EXPECT_EQ(engine.Sequencer().SongPosition(), 5);

  // A drag that starts on a header never edits cells, nor the other way round.
  Drag({{0, 3}, {2, 3}}, false, true);
  EXPECT_FALSE(playlist.CellIsSet(2, 2));
  EXPECT_EQ(playlist.LoopBackRow(), 2);
  Drag({{2, 3}, {0, 8}}, true, false);
  EXPECT_TRUE(playlist.CellIsSet(2, 2));
  EXPECT_EQ(engine.Sequencer().SongPosition(), 5);
}

// Inserting at row 2 (bar 1) empties bar 1 and pushes pattern 2 down to bar 2. Deleting at row 1
// removes bar 0, pulls the rest up and leaves the last bar, 511, empty.
TEST_F(PlaylistMouseTest, InsertAndDeleteBarsAtTheCursor) {
  playlist.SetPlaylistCell(1, 1, true);
  playlist.SetPlaylistCell(2, 2, true);
  mouse.SetCursor({1, 2});
  mouse.InsertBar();
  EXPECT_TRUE(engine.Song().Modified());
  EXPECT_EQ(playlist.Bar(0), (std::vector<int16_t>{1}));
  EXPECT_TRUE(playlist.Bar(1).empty());
  EXPECT_EQ(playlist.Bar(2), (std::vector<int16_t>{2}));
  mouse.SetCursor({1, 1});
  mouse.DeleteBar();
  EXPECT_TRUE(playlist.Bar(0).empty());
  EXPECT_EQ(playlist.Bar(1), (std::vector<int16_t>{2}));
  EXPECT_TRUE(playlist.Bar(511).empty());
}

}  // namespace
