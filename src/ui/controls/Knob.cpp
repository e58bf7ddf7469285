/*
 * A rotary knob whose value runs from 0 to Max. It is shown as the wheel-list frame chosen by
 * FrameIndex, or as a drawn dial when there are no pictures. A vertical drag from the press point
 * changes the value and fires OnChange, while setters repaint silently. ImagesChanged sizes the
 * widget to the pictures plus the one-pixel shadow border. A right press is left to the popup menu
 * when one is set.
 */
#include "ui/controls/Knob.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "model/SampleData.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"

TKnob::TKnob(QWidget* parent) : QWidget(parent) { resize(29, 29); }

void TKnob::SetValue(int value) {
  // The max(max_, 0) keeps the clamp range valid.
  value = std::clamp(value, 0, std::max(max_, 0));
  if (value == value_) return;
  value_ = value;
  update();
}

void TKnob::SetMax(int max) {
  max_ = std::max(max, 0);
  // Shrinking Max pulls the value down without firing OnChange.
  value_ = std::clamp(value_, 0, max_);
  update();
}

void TKnob::SetWheelIL(const TImageList* list) {
  wheelIL_ = list;
  ImagesChanged();
}

void TKnob::SetBorder(bool border) {
  border_ = border;
  ImagesChanged();
}

void TKnob::ImagesChanged() {
  if (wheelIL_ && !wheelIL_->Empty()) {
    const int extra = border_ ? 1 : 0;
    // The extra pixel on the right and bottom holds the border's shadow lines.
    resize(wheelIL_->Width() + extra, wheelIL_->Height() + extra);
  }
  update();
}

int TKnob::FrameIndex() const {
  const int frames = wheelIL_ ? wheelIL_->Count() : 0;
  if (frames <= 1 || max_ <= 0) return 0;
  // This rounds to the nearest frame, and 64-bit maths avoids overflow. With 64 frames and Max
  // 127, value 64 gives (63*64 + 63) / 127 = 32, and value 127 gives 63, the last frame.
  return static_cast<int>((static_cast<int64_t>(frames - 1) * value_ + max_ / 2) / max_);
}

void TKnob::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (wheelIL_ && !wheelIL_->Empty()) {
    wheelIL_->Draw(p, 0, 0, FrameIndex());
  } else {
    // No pictures: a plain dark knob with a pointer from 7 to 5 o'clock.
    p.setRenderHint(QPainter::Antialiasing);
    // The border pixel is kept out of the dial.
    const int size = std::min(width(), height()) - (border_ ? 1 : 0);
    const QRectF face(1.5, 1.5, size - 3, size - 3);
    p.setPen(QPen(QColor(16, 16, 16), 1));
    p.setBrush(QColor(70, 72, 76));
    p.drawEllipse(face);
    const double turn = max_ > 0 ? static_cast<double>(value_) / max_ : 0.0;
    // Angles are counted counter-clockwise from 3 o'clock. Turn 0 gives 225 degrees (lower left)
    // and turn 1 gives -45 degrees (lower right). The sine is negated below because screen y grows
    // downward.
    const double angle = qDegreesToRadians(225.0 - 270.0 * turn);
    const QPointF c = face.center();
    const double r = face.width() / 2 - 2;
    p.setPen(QPen(QColor(255, 170, 60), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(std::cos(angle) * r * 0.3, -std::sin(angle) * r * 0.3),
               c + QPointF(std::cos(angle) * r, -std::sin(angle) * r));
  }
  if (border_) {
    const QColor shadow(128, 128, 128);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(width() - 1, 0, 1, height(), shadow);
    p.fillRect(0, height() - 1, width(), 1, shadow);
  }
}

void TKnob::mousePressEvent(QMouseEvent* e) {
  const Qt::MouseButton button = e->button();
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  // With a menu set, a right press starts no drag, so contextMenuEvent can open the menu.
  if (button == Qt::RightButton && popupMenu_) return;
  originY_ = e->position().toPoint().y();
  startValue_ = value_;
  // The configured button drags at full speed and the other at a third: speed 32 becomes 10.
  speed_ = button == mouseButton_ ? moveSpeed_ : moveSpeed_ / 3;
  dragging_ = true;  // Qt keeps the mouse with this widget until the release
}

void TKnob::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const int y = e->position().toPoint().y();
  // Moving up 16 pixels at speed 32 adds 32. Moving up 1 pixel at speed 10 adds 10 / 16 = 0.
  const int64_t delta = static_cast<int64_t>(originY_ - y) * speed_ / 16;  // truncates toward zero
  // The value is measured from the value at the press, so dragging back to the origin restores it.
  const int value = static_cast<int>(std::clamp<int64_t>(startValue_ + delta, 0, max_));
  if (value == value_) return;
  value_ = value;
  update();
  emit OnChange();
}

void TKnob::mouseReleaseEvent(QMouseEvent* e) {
  // A middle release leaves a running drag going; a left or right release ends it.
  if (e->button() != Qt::MiddleButton) dragging_ = false;
}

void TKnob::contextMenuEvent(QContextMenuEvent* e) {
  if (popupMenu_) popupMenu_->popup(e->globalPos());
}
