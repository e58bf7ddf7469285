/*
 * Docks stack tool windows in rows, top to bottom, and tool windows move between docks and
 * floating windows. A docked window is a child of its dock, sized to its panel and laid out by the
 * dock's Relayout. A floating window is a frameless tool window of the owner, with a one-pixel
 * border and a caption strip above the panel. A drag grabs mouse and keyboard and moves a
 * rubber-band outline with TrackTo, which picks a dock and row or a clamped floating place.
 * EndDrag then calls DockTo or FloatAt, which update both docks and emit DockChanged.
 */
#include "ui/mainwindow/ToolDock.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <algorithm>

// ---------------------------------------------------------------- dock

TToolDock::TToolDock(TSide side, QWidget* parent) : QWidget(parent), side_(side) {
  setObjectName(side == Top ? "TopDock" : "BottomDock");
  // The dock starts with no height; the first Relayout sets it from its rows.
  resize(parent ? parent->width() : 0, 0);
}

// Returns -1 for a window that is not in this dock.
int TToolDock::RowOf(const TToolWindow* w) const {
  const auto it = std::find(rows_.begin(), rows_.end(), w);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int TToolDock::DockHeight() const {
  int h = 0;
  for (const TToolWindow* w : rows_)
    if (!w->isHidden()) h += w->height();
  return h;
}

// Hidden rows keep their index but take no space, and a y past every midpoint gives rows_.size().
// Example: with the dock top at y=100 and rows 20 and 30 high, y=105 gives 0, y=115 gives 1 (below
// 120+15) and y=140 gives 2.
int TToolDock::RowAt(int globalY) const {
  int y = mapToGlobal(QPoint(0, 0)).y();
  int row = 0;
  for (const TToolWindow* w : rows_) {
    if (w->isHidden()) {
      ++row;
      continue;
    }
    if (globalY < y + w->height() / 2) return row;
    y += w->height();
    ++row;
  }
  return row;
}

void TToolDock::Relayout() {
  int y = 0;
  for (TToolWindow* w : rows_) {
    // Hidden windows are moved too, but they add no height, so the dock's height equals
    // DockHeight().
    w->move(TToolWindow::kDockMargin, y);
    if (!w->isHidden()) y += w->height();
  }
  resize(width(), y);
  emit LayoutChanged();
}

void TToolDock::Insert(TToolWindow* w, int row) {
  // A row out of range inserts at the start or end instead of failing.
  row = std::clamp(row, 0, static_cast<int>(rows_.size()));
  rows_.insert(rows_.begin() + row, w);
  Relayout();
}

void TToolDock::Remove(TToolWindow* w) {
  rows_.erase(std::remove(rows_.begin(), rows_.end(), w), rows_.end());
  Relayout();
}

// ---------------------------------------------------------------- tool window

TToolWindow::TToolWindow(const QString& caption, QWidget* panel, QWidget* owner)
    : QWidget(owner), caption_(caption), panel_(panel), owner_(owner) {
  setWindowTitle(caption);
  // The panel is reparented here; the window has no dock yet, so PlacePanel gives it the floating
  // frame.
  panel_->setParent(this);
  PlacePanel();
}

QSize TToolWindow::FloatingSize() const {
  // Example: a 200x30 panel floats in a 202x43 window, with 1 px of border on each side plus the
  // 11 px caption.
  return {panel_->width() + 2 * kBorder, panel_->height() + kFloatCaption + 2 * kBorder};
}

void TToolWindow::PlacePanel() {
  if (Docked()) {
    panel_->move(0, 0);
    resize(DockedSize());
  } else {
    panel_->move(kBorder, kBorder + kFloatCaption);
    resize(FloatingSize());
  }
  panel_->show();
}

void TToolWindow::PanelResized() {
  PlacePanel();
  // A new panel height changes the dock's row heights, so the dock lays out again.
  if (dock_) dock_->Relayout();
}

void TToolWindow::DockTo(TToolDock* dock, int row) {
  const bool wasDocked = Docked();
  const bool wasVisible = !isHidden();
  // Leaving the old dock first means that, within the same dock, row counts the list without this
  // window; EndDrag adjusts for that.
  if (dock_) dock_->Remove(this);
  dock_ = dock;
  // Reparenting hides a widget in Qt, which is why the visibility is read before and shown again
  // after.
  setParent(dock, Qt::Widget);
  PlacePanel();
  if (wasVisible) show();
  // Insertion comes after PlacePanel, so the dock's Relayout sees the docked size.
  dock->Insert(this, row);
  emit DockChanged(wasDocked, true);
}

void TToolWindow::FloatAt(const QPoint& globalTopLeft) {
  const bool wasDocked = Docked();
  const bool wasVisible = !isHidden();
  if (dock_) {
    TToolDock* old = dock_;
    dock_ = nullptr;
    // As a top-level tool window it is positioned in global coordinates, so globalTopLeft can be
    // passed to move() directly.
    setParent(owner_, Qt::Tool | Qt::FramelessWindowHint);
    old->Remove(this);
  }
  PlacePanel();
  move(globalTopLeft);
  if (wasVisible) show();
  emit DockChanged(wasDocked, false);
}

void TToolWindow::ToggleDocked() {
  if (Docked()) {
    // Stepping back by the border and caption keeps the panel at the same place on screen once the
    // frame is around it.
    const QPoint at = mapToGlobal(QPoint(0, 0)) - QPoint(kBorder, kBorder + kFloatCaption);
    FloatAt(at);
  } else if (!docks_.empty()) {
    DockTo(docks_.front(), 0);
  }
}

void TToolWindow::BeginDrag(const QPoint& globalPress) {
  const QRect current(mapToGlobal(QPoint(0, 0)), size());
  // Example: a press 50 px into a 200 px wide window gives 0.25, so the pointer stays a quarter of
  // the way across even when the outline changes to the other shape. max(1, …) prevents division
  // by zero for an empty window.
  grabFraction_ = QPointF(double(globalPress.x() - current.x()) / std::max(1, current.width()),
                          double(globalPress.y() - current.y()) / std::max(1, current.height()));
  dragging_ = true;
  if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle);
  // The grabs send every later move, release and key to this window until EndDrag, even off its
  // area.
  grabMouse();
  grabKeyboard();
  TrackTo(globalPress, QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
  band_->show();
}

void TToolWindow::TrackTo(const QPoint& global, bool noDocking) {
  lastPointer_ = global;
  target_ = nullptr;
  if (!noDocking) {
    for (TToolDock* dock : docks_) {
      const QRect area(dock->mapToGlobal(QPoint(0, 0)), dock->size());
      // Each dock also catches the pointer kDockCatch pixels above and below its area, and the
      // first matching dock in docks_ wins.
      if (area.adjusted(0, -kDockCatch, 0, kDockCatch).contains(global)) {
        target_ = dock;
        targetRow_ = dock->RowAt(global.y());
        break;
      }
    }
  }
  const QSize shape = target_ ? DockedSize() : FloatingSize();
  QPoint topLeft(global.x() - int(grabFraction_.x() * shape.width()), global.y() - int(grabFraction_.y() * shape.height()));
  if (target_) {
    const QPoint dockTop = target_->mapToGlobal(QPoint(kDockMargin, 0));
    // A docked outline snaps to the dock's left margin, and its top is kept between one outline
    // height above the dock and the dock's bottom.
    topLeft = QPoint(dockTop.x(), std::clamp(topLeft.y(), dockTop.y() - shape.height(), dockTop.y() + target_->height()));
  } else if (const QScreen* screen = QGuiApplication::screenAt(global) ? QGuiApplication::screenAt(global)
                                                                      : QGuiApplication::primaryScreen()) {
    const QRect work = screen->availableGeometry();
    // QRect's right() is inclusive, hence the +1. The max() pins an outline wider than the screen
    // to the left edge instead of making clamp's bounds cross.
    topLeft.setX(std::clamp(topLeft.x(), work.left(), std::max(work.left(), work.right() + 1 - shape.width())));
    topLeft.setY(std::clamp(topLeft.y(), work.top(), std::max(work.top(), work.bottom() + 1 - shape.height())));
  }
  outline_ = QRect(topLeft, shape);
  if (band_) band_->setGeometry(outline_);
}

void TToolWindow::EndDrag(bool drop) {
  dragging_ = false;
  releaseMouse();
  releaseKeyboard();
  if (band_) band_->hide();
  if (!drop) return;
  if (target_) {
    // A drop on its own dock and row leaves the window where it is.
    if (target_ == dock_ && targetRow_ == dock_->RowOf(this)) return;
    int row = targetRow_;
    // Example: in rows A, B, C, dropping A at row 2 (between B and C) leaves B, C after the
    // removal, so it inserts at 1 to give B, A, C.
    if (target_ == dock_ && dock_->RowOf(this) < row) --row;  // its own row goes away first
    DockTo(target_, row);
  } else {
    FloatAt(outline_.topLeft());
  }
}

void TToolWindow::paintEvent(QPaintEvent*) {
  // A docked window paints nothing; the panel covers it.
  if (Docked()) return;
  // The floating frame: a dark border and a thin caption strip with the tool window's name.
  QPainter p(this);
  p.fillRect(rect(), QColor(28, 29, 32));
  p.fillRect(QRect(kBorder, kBorder, width() - 2 * kBorder, kFloatCaption), QColor(70, 74, 82));
  QFont f("Arial");
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(200, 204, 210));
  p.drawText(QRect(kBorder + 4, kBorder, width() - 8, kFloatCaption), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

void TToolWindow::mousePressEvent(QMouseEvent* e) {
  if (dragging_) {
    // Another button during a drag cancels it.
    EndDrag(false);
    return;
  }
  if (Docked()) {
    // An ignored event passes on to the parent widget.
    e->ignore();  // the owner window decides what a press on a docked panel does
    return;
  }
  BeginDrag(e->globalPosition().toPoint());
}

void TToolWindow::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) {
    e->ignore();
    return;
  }
  // Ctrl is checked on each move, so pressing or releasing it mid-drag switches between docking
  // and floating.
  TrackTo(e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier);
}

void TToolWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragging_) {
    e->ignore();
    return;
  }
  // Other buttons are neither a drop nor a cancel here; the drag keeps going.
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
    TrackTo(e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier);
    EndDrag(true);
  }
}

void TToolWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  if (Docked()) {
    e->ignore();
    return;
  }
  // A drag still running is cancelled before the window changes between docked and floating.
  if (dragging_) EndDrag(false);
  ToggleDocked();
}

void TToolWindow::keyPressEvent(QKeyEvent* e) {
  if (!dragging_) {
    e->ignore();
    return;
  }
  if (e->key() == Qt::Key_Escape)
    EndDrag(false);
  else if (e->key() == Qt::Key_Control)
    TrackTo(lastPointer_, true);
}

void TToolWindow::keyReleaseEvent(QKeyEvent* e) {
  if (!dragging_) {
    e->ignore();
    return;
  }
  if (e->key() == Qt::Key_Control) TrackTo(lastPointer_, false);
}
