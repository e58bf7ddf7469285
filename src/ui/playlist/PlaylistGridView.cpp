// The playlist grid: painting, scrolling and the mouse and keys in it.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "engine/Engine.h"
#include "ui/controls/UiHelpers.h"
#include "ui/playlist/PlaylistWindow.h"

using namespace playlist_grid;

namespace {

// paintEvent fills the whole viewport with this colour before painting the cells, so any part the
// cell rectangles leave uncovered shows in it.
constexpr uint32_t kGridLineColour = 0x00A0A0A0;
constexpr int kHeaderFontPixels = 9;

QColor Colour(uint32_t c) { return ToQColor(c); }

// A round dot with a small highlight: a pattern in its bar, or the loop-back row.
void DrawBullet(QPainter& p, const QRect& r, uint32_t background) {
  // The dot is the rectangle's shorter side less five pixels, so a 15 by 15 cell gets a 10 pixel
  // dot; the highlight sits a fifth of the way in and is three tenths of the dot wide.
  const int d = std::min(r.width(), r.height()) - 5;
  const QRectF dot(r.center().x() - d / 2.0 + 0.5, r.center().y() - d / 2.0 + 0.5, d, d);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The background is darkened twice so the dot stands out from the cell it sits on.
  p.setBrush(Colour(PlaylistHeaderDark(PlaylistHeaderDark(background))));
  p.drawEllipse(dot);
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawEllipse(QRectF(dot.x() + d * 0.2, dot.y() + d * 0.2, d * 0.3, d * 0.3));
  p.restore();
}

// Header text drawn twice, a light copy one pixel off and the dark one on top: a raised look.
void DrawRaisedText(QPainter& p, const QRect& r, int flags, const QString& text, uint32_t background) {
  p.setPen(Colour(PlaylistHeaderLight(background)));
  p.drawText(r.translated(1, 1), flags, text);
  p.setPen(Colour(PlaylistHeaderDark(background)));
  p.drawText(r, flags, text);
}

}  // namespace

TPlaylistGrid::TPlaylistGrid(TEngine& engine, QWidget* parent)
    : QAbstractScrollArea(parent), engine_(engine), mouse_(engine) {
  setObjectName("ListGridBit");
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Scroll values are the first scrolled column and row; column 0 and row 0 are the fixed headers,
  // painted apart from the scrolled cells, so scrolling starts at 1.
  horizontalScrollBar()->setMinimum(1);
  verticalScrollBar()->setMinimum(1);
  QFont f = font();
  f.setPixelSize(kHeaderFontPixels);
  setFont(f);
  // Whenever the mouse object moves its cursor, the cell is scrolled into view and the grid
  // repaints to move the focus frame.
  mouse_.cursorMoved = [this](const TGridCell& cell) {
    ShowCell(cell);
    viewport()->update();
  };
  UpdateScrollRanges();
}

TGridScroll TPlaylistGrid::Scroll() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

QSize TPlaylistGrid::Chrome() const {
  return {verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
          horizontalScrollBar()->sizeHint().height() + 2 * frameWidth()};
}

void TPlaylistGrid::UpdateScrollRanges() {
  const int columns = PlaylistVisibleCells(viewport()->width());
  const int rows = PlaylistVisibleCells(viewport()->height());
  // The largest left column leaves the last columns in view: with 10 visible cells the range ends
  // at kColumns - 10, and it never drops below 1 when everything fits.
  horizontalScrollBar()->setRange(1, std::max(1, kColumns - columns));
  verticalScrollBar()->setRange(1, std::max(1, kRows - rows));
  horizontalScrollBar()->setPageStep(columns);
  verticalScrollBar()->setPageStep(rows);
}

void TPlaylistGrid::ShowCell(const TGridCell& cell) {
  const TGridScroll s = Scroll();
  const int columns = PlaylistVisibleCells(viewport()->width());
  const int rows = PlaylistVisibleCells(viewport()->height());
  // Header cells (column or row 0) never scroll the grid back. A cell past the right edge becomes
  // the last visible one: left column 5 with 8 visible shows 5..12, so cell 15 sets the value to
  // 15 - 8 + 1 = 8, showing 8..15.
  if (cell.column > 0 && cell.column < s.leftColumn) horizontalScrollBar()->setValue(cell.column);
  if (cell.column >= s.leftColumn + columns) horizontalScrollBar()->setValue(cell.column - columns + 1);
  if (cell.row > 0 && cell.row < s.topRow) verticalScrollBar()->setValue(cell.row);
  if (cell.row >= s.topRow + rows) verticalScrollBar()->setValue(cell.row - rows + 1);
}

QRect TPlaylistGrid::CellRect(const TGridCell& cell) const {
  const auto r = PlaylistCellRect(cell, Scroll());
  // An empty rectangle means the cell is scrolled out of view; PaintCell skips such cells.
  return r ? QRect(r->x, r->y, r->width, r->height) : QRect();
}

void TPlaylistGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollRanges();
}

// The deltas are ignored: paintEvent works every cell's place out from the scroll values, so the
// whole viewport is repainted.
void TPlaylistGrid::scrollContentsBy(int, int) { viewport()->update(); }

// Cell (0, 0) only gets its background. The header column shows bar numbers, which are the row
// less one, with a dot in place of the number on the loop-back bar. The header row shows pattern
// numbers, and body cells show a dot where the playlist is set.
void TPlaylistGrid::PaintCell(QPainter& p, const TGridCell& cell, const TPlaylistShade& shade) {
  const QRect r = CellRect(cell);
  if (r.isEmpty()) return;
  const uint32_t background = PlaylistCellColour(cell, shade);
  p.fillRect(r, Colour(background));
  if (cell.column == 0 && cell.row > 0) {
    const int bar = cell.row - 1;
    if (bar == shade.loopBackRow)
      DrawBullet(p, QRect(r.right() - r.height() + 1, r.y(), r.height(), r.height()), background);
    else
      DrawRaisedText(p, r.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(bar), background);
  } else if (cell.row == 0 && cell.column > 0) {
    // The pattern number reads upwards, ending at the cell's bottom.
    p.save();
    // After moving to the cell's bottom-left corner and turning by -90 degrees, x runs upwards and
    // y runs right, so the text rectangle takes the cell's height as its width and starts 2 pixels
    // above the bottom.
    p.translate(r.left(), r.bottom() + 1);
    p.rotate(-90);
    DrawRaisedText(p, QRect(2, 0, r.height() - 2, r.width() - 1), Qt::AlignLeft | Qt::AlignVCenter, QString::number(cell.column), background);
    p.restore();
  } else if (cell.column > 0 && cell.row > 0) {
    // Columns are pattern numbers as they stand, while rows are offset by the header row, so bar b
    // is grid row b + 1.
    if (engine_.Playlist().CellIsSet(cell.column, cell.row - 1)) DrawBullet(p, r, background);
    // The cursor frame is drawn only while the grid has focus, because keys act on it only then.
    if (hasFocus() && cell == mouse_.Cursor()) {
      p.setPen(Colour(PlaylistFocusFrame(background)));
      p.setBrush(Qt::NoBrush);
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
}

void TPlaylistGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), Colour(kGridLineColour));
  const TGridScroll s = Scroll();
  const TPlaylistShade shade{engine_.Song().EditedPattern(), engine_.Sequencer().SongPosition(), engine_.Playlist().LoopBackRow()};
  // One extra column and row cover the partly visible cell at the right and bottom edges; the
  // min() calls stop at the grid's last column and row.
  const int columns = PlaylistVisibleCells(viewport()->width()) + 1;
  const int rows = PlaylistVisibleCells(viewport()->height()) + 1;
  auto paintRow = [&](int row) {
    PaintCell(p, {0, row}, shade);
    for (int c = s.leftColumn; c < std::min(kColumns, s.leftColumn + columns); ++c) PaintCell(p, {c, row}, shade);
  };
  // The header row is painted on every repaint whatever the vertical scroll, and each row starts
  // with its header cell.
  paintRow(0);
  for (int r = s.topRow; r < std::min(kRows, s.topRow + rows); ++r) paintRow(r);
}

void TPlaylistGrid::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  // The option is read at every press so that a change in the menu takes effect at once; with no
  // reader set, the mouse object keeps its previous value.
  if (useBothButtons) mouse_.useBothButtons = useBothButtons();
  const QPoint pos = e->position().toPoint();
  mouse_.Press(PlaylistCellAt(pos.x(), pos.y(), Scroll()), e->buttons() & Qt::LeftButton, e->buttons() & Qt::RightButton);
  viewport()->update();
}

void TPlaylistGrid::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  mouse_.Move(PlaylistCellAt(pos.x(), pos.y(), Scroll()), e->buttons() & Qt::LeftButton, e->buttons() & Qt::RightButton);
}

// Release carries no cell or buttons; the mouse object ends whatever drag the press started.
void TPlaylistGrid::mouseReleaseEvent(QMouseEvent*) { mouse_.Release(); }

void TPlaylistGrid::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Insert)
    mouse_.InsertBar();
  else if (e->key() == Qt::Key_Delete)
    mouse_.DeleteBar();
  else
    e->ignore();
}
