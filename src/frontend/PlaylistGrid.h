#pragma once
// The playlist window's grid without Qt: bars as rows, patterns as columns, a header
// column of bar numbers and a header row of pattern numbers that stay while the cells
// scroll. Geometry, hit-testing, cell colours and hints, and the mouse editing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TEngine;

namespace playlist_grid {
constexpr int kColumns = 1000;   // column 0: bar headers; column c: pattern c
constexpr int kRows = 513;       // row 0: pattern headers; row r: bar r - 1
constexpr int kCellSize = 12;
constexpr int kHeaderSize = 22;
constexpr int kLine = 1;         // grid line after every cell
constexpr int kCellPitch = kCellSize + kLine;
constexpr int kHeaderPitch = kHeaderSize + kLine;
constexpr int kInitialWidth = 288;
constexpr int kInitialHeight = 408;
}  // namespace playlist_grid

struct TGridCell {
  int column = 0;
  int row = 0;
  bool operator==(const TGridCell&) const = default;
};

struct TGridRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TGridRect&) const = default;
};

// What the grid shows of the cells: the first scrolled column and row (at least 1) next
// to the fixed headers.
struct TGridScroll {
  int leftColumn = 1;
  int topRow = 1;
};

// The cell under a point of the grid; nothing past the last cell or on a grid line's
// far side of the last cell.
std::optional<TGridCell> PlaylistCellAt(int x, int y, const TGridScroll& scroll);
// Where a cell is drawn, without its grid line; nothing when it is scrolled out of view.
std::optional<TGridRect> PlaylistCellRect(const TGridCell& cell, const TGridScroll& scroll);
// How many whole cells fit beside the headers in a client extent (at least 1).
int PlaylistVisibleCells(int extent);

// The hint bar's text for a cell: "Bar 3 pattern 7", "Bar 3", "Pattern 7".
std::string PlaylistCellHint(const TGridCell& cell);

// What a cell's background depends on.
struct TPlaylistShade {
  int editedPattern = 1;
  int songPosition = -1;  // below 0: no row is the position
  int loopBackRow = 0;    // a bar index
};
uint32_t PlaylistCellColour(const TGridCell& cell, const TPlaylistShade& shade);
// The two tones of a header's raised text on its background.
uint32_t PlaylistHeaderLight(uint32_t background);
uint32_t PlaylistHeaderDark(uint32_t background);
// The focused cell's frame.
uint32_t PlaylistFocusFrame(uint32_t background);
// Per component, clamped at 0.
uint32_t SubtractColour(uint32_t colour, uint32_t amount);

// While the user resizes the window its client extent snaps to whole cells beside the
// header, with at least the given number of cells.
int SnapPlaylistExtent(int extent, int minimumCells);
constexpr int kPlaylistMinimumColumns = 4;
constexpr int kPlaylistMinimumRows = 1;

// "Auto arrange": the window's left so that its right edge touches the main window's left
// edge, but never left of the screen, where the window could not be reached.
int AutoArrangedLeft(int mainWindowLeft, int frameWidth, int screenLeft);

// The mouse editing of the grid. Press starts a drag and handles the press as a move;
// a move with a button held edits; release ends the drag.
class TPlaylistMouse {
 public:
  explicit TPlaylistMouse(TEngine& engine) : engine_(engine) {}

  std::function<void(const std::string& hint)> showHint;
  std::function<void(const TGridCell& cell)> cursorMoved;
  bool useBothButtons = true;  // "&Use both mouse buttons"

  void Press(std::optional<TGridCell> cell, bool left, bool right);
  void Move(std::optional<TGridCell> cell, bool left, bool right);
  void Release() { drag_ = Drag::None; }

  // The grid's cursor cell: the insertion point of "Ins bar", "Del bar" and
  // "&Insert pattern in playlist".
  TGridCell Cursor() const;
  void SetCursor(const TGridCell& cell);
  void InsertBar();  // at the cursor's bar; the bars after it move down
  void DeleteBar();  // the cursor's bar goes; the bars after it move up

 private:
  enum class Drag { None, New, Header, Cells };
  TEngine& engine_;
  Drag drag_ = Drag::None;
  bool toggleValue_ = false;
  int cursorColumn_ = 1;
};
