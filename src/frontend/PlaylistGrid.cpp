/*
 * Maps between pixels and grid cells, colours the cells and turns mouse input into playlist edits
 * on the engine. Pixel positions are split into the fixed header (pitch 23) and cells (pitch 13),
 * and every scroll value is raised to at least 1, so the header row and column never scroll. Cell
 * colours come from groups of four bars, plus darkening for the edited pattern, the song position
 * and the loop-back bar. TPlaylistMouse keeps the cursor's column itself and reads the row from
 * the engine's playlist. Its drag_ state locks each drag to either the headers or the cells,
 * depending on where the drag began.
 */
#include "frontend/PlaylistGrid.h"

#include <algorithm>

#include "base/Colour.h"
#include "engine/Engine.h"

using namespace playlist_grid;

namespace {

// Along one axis: the header, then cells from the first scrolled one.
std::optional<int> IndexAt(int pos, int first, int count) {
  if (pos < 0) return std::nullopt;
  // Pixels 0 to 22 belong to the header, including its grid line. With first 5, pos 30 gives 5 +
  // 7/13 = 5 and pos 40 gives 6.
  if (pos < kHeaderPitch) return 0;
  const int index = first + (pos - kHeaderPitch) / kCellPitch;
  if (index >= count) return std::nullopt;
  return index;
}

// The header is always drawn at 0 with width 22. With first 5, index 7 is drawn at 23 + 2 × 13 =
// 49 with width 12, and indices below 5 have no span.
std::optional<std::pair<int, int>> SpanOf(int index, int first) {
  if (index == 0) return std::make_pair(0, kHeaderSize);
  if (index < first) return std::nullopt;
  return std::make_pair(kHeaderPitch + (index - first) * kCellPitch, kCellSize);
}

constexpr uint32_t kCellLight = 0x00FFFFFF;
constexpr uint32_t kCellShaded = 0x00F4F4F4;
constexpr uint32_t kHeaderLight = 0x00C0C0C0;
constexpr uint32_t kHeaderShaded = 0x00B5B5B5;
constexpr uint32_t kCurrentDarken = 0x001010;
constexpr uint32_t kLoopBackDarken = 0x181800;

}  // namespace

std::optional<TGridCell> PlaylistCellAt(int x, int y, const TGridScroll& scroll) {
  const auto column = IndexAt(x, std::max(1, scroll.leftColumn), kColumns);
  const auto row = IndexAt(y, std::max(1, scroll.topRow), kRows);
  if (!column || !row) return std::nullopt;
  return TGridCell{*column, *row};
}

std::optional<TGridRect> PlaylistCellRect(const TGridCell& cell, const TGridScroll& scroll) {
  if (cell.column < 0 || cell.column >= kColumns || cell.row < 0 || cell.row >= kRows) return std::nullopt;
  const auto x = SpanOf(cell.column, std::max(1, scroll.leftColumn));
  const auto y = SpanOf(cell.row, std::max(1, scroll.topRow));
  if (!x || !y) return std::nullopt;
  return TGridRect{x->first, y->first, x->second, y->second};
}

// An extent of 288 fits (288 - 23) / 13 = 20 cells.
int PlaylistVisibleCells(int extent) { return std::max(1, (extent - kHeaderPitch) / kCellPitch); }

std::string PlaylistCellHint(const TGridCell& cell) {
  // Bars are shown counting from 0 (row r is "Bar r-1"), and the corner cell gets no hint.
  if (cell.row == 0) return cell.column > 0 ? "Pattern " + std::to_string(cell.column) : std::string();
  std::string hint = "Bar " + std::to_string(cell.row - 1);
  if (cell.column > 0) hint += " pattern " + std::to_string(cell.column);
  return hint;
}

// The colour's top byte passes through unchanged, and the top byte of amount is ignored.
uint32_t SubtractColour(uint32_t colour, uint32_t amount) {
  return MakeColour(std::max(0, ColourRed(colour) - ColourRed(amount)),
                    std::max(0, ColourGreen(colour) - ColourGreen(amount)),
                    std::max(0, ColourBlue(colour) - ColourBlue(amount))) | (colour & 0xFF000000u);
}

uint32_t PlaylistCellColour(const TGridCell& cell, const TPlaylistShade& shade) {
  const int bar = cell.row - 1;
  // Bar 5 gives 5 / 4 = 1, which is odd, so it is shaded: bars 4 to 7 and 12 to 15 alternate with
  // the light groups.
  const bool shadedGroup = bar >= 0 && (bar / 4) % 2 == 1;
  uint32_t colour;
  if (cell.row == 0)
    colour = kHeaderLight;
  else if (cell.column == 0)
    colour = shadedGroup ? kHeaderShaded : kHeaderLight;
  else
    colour = shadedGroup ? kCellShaded : kCellLight;
  // The darkenings stack, so the cell where the edited pattern's column crosses the song
  // position's row is darkened twice. The loop-back darkening touches only the bar header column.
  if (cell.column > 0 && cell.column == shade.editedPattern) colour = SubtractColour(colour, kCurrentDarken);
  if (cell.row > 0 && shade.songPosition >= 0 && bar == shade.songPosition) colour = SubtractColour(colour, kCurrentDarken);
  if (cell.column == 0 && cell.row > 0 && bar == shade.loopBackRow) colour = SubtractColour(colour, kLoopBackDarken);
  return colour;
}

uint32_t PlaylistHeaderLight(uint32_t background) { return ColourBrightness(background, 0x28); }
uint32_t PlaylistHeaderDark(uint32_t background) { return ColourBrightness(background, -0x50); }
uint32_t PlaylistFocusFrame(uint32_t background) { return SubtractColour(background, 0x505000); }

int SnapPlaylistExtent(int extent, int minimumCells) {
  // With an extent of 300 and at least 4 cells, 277 / 13 = 21 cells, giving 23 + 273 = 296.
  const int cells = std::max(minimumCells, (extent - kHeaderPitch) / kCellPitch);
  return kHeaderPitch + cells * kCellPitch;
}

int AutoArrangedLeft(int mainWindowLeft, int frameWidth, int screenLeft) {
  return std::max(screenLeft, mainWindowLeft - frameWidth);
}

TGridCell TPlaylistMouse::Cursor() const { return {cursorColumn_, engine_.Playlist().CursorRow()}; }

void TPlaylistMouse::SetCursor(const TGridCell& cell) {
  // The column never lands on the header column. The row goes to the playlist as given, and
  // cursorMoved receives the cursor as read back.
  cursorColumn_ = std::clamp(cell.column, 1, kColumns - 1);
  engine_.Playlist().SetCursorRow(cell.row);
  if (cursorMoved) cursorMoved(Cursor());
}

void TPlaylistMouse::Press(std::optional<TGridCell> cell, bool left, bool right) {
  // Setting New lets the first move decide whether the drag edits headers or cells.
  drag_ = Drag::New;
  Move(cell, left, right);
}

void TPlaylistMouse::Move(std::optional<TGridCell> cell, bool left, bool right) {
  if (!cell) return;
  // The hint follows the mouse even with no button held, but a point off the grid returns without
  // touching the drag state.
  if (showHint) showHint(PlaylistCellHint(*cell));
  if (!left && !right) return;
  const int c = cell->column;
  const int r = cell->row;
  TSong& song = engine_.Song();
  TPlaylist& playlist = engine_.Playlist();
  // Once a drag begins on a header, moving into cells does nothing until release. The header row
  // selects a pattern; in the header column, the right button sets the loop-back bar and the left
  // button jumps the sequencer unless it is already at that bar.
  if (c == 0 || r == 0) {
    if (drag_ == Drag::New) drag_ = Drag::Header;
    if (drag_ != Drag::Header) return;
    if (r == 0 && c > 0) {
      if (c != song.EditedPattern()) engine_.Edit().PatternSelectorChange(c);
    } else if (c == 0 && r > 0) {
      if (right) {
        playlist.SetLoopBackRow(r - 1);
        song.SetModified();
      } else if (left && r - 1 != engine_.Sequencer().SongPosition()) {
        engine_.Sequencer().JumpToPosition(r - 1);
      }
    }
    return;
  }
  bool value;
  // With both buttons in use, left sets and right clears. With one button, the left press inverts
  // the first cell and applies that same value for the whole drag, while a right press still
  // clears.
  if (useBothButtons || !left) {
    value = left;
  } else {
    if (drag_ == Drag::New) toggleValue_ = !playlist.CellIsSet(c, r - 1);
    value = toggleValue_;
  }
  if (drag_ == Drag::New) drag_ = Drag::Cells;
  // A drag that began on a header never edits cells.
  if (drag_ != Drag::Cells) return;
  SetCursor(*cell);
  playlist.SetPlaylistCell(c, r, value);
  song.SetModified();
}

void TPlaylistMouse::InsertBar() {
  // The bar is taken from the cursor row held by the engine's playlist, not from the mouse
  // position.
  engine_.Playlist().InsertBar(engine_.Playlist().CursorRow());
  engine_.Song().SetModified();
}

void TPlaylistMouse::DeleteBar() {
  engine_.Playlist().DeleteBar(engine_.Playlist().CursorRow());
  engine_.Song().SetModified();
}
