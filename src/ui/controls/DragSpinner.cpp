/*
 * A vertical spinner whose height splits around SplitTop into an up zone, a drag strip and a down
 * zone. Pressing up or down steps the value once and starts a timer that keeps stepping. Pressing
 * the strip records a start point, and later moves set the value from the distance dragged.
 * Release stops the timer and clears every pressed flag. Each change goes through SetValue, which
 * clamps and fires OnChange only when the value moves.
 */
#include "ui/controls/DragSpinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "ui/controls/BuiltinPictures.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"

TDragSpinner::TDragSpinner(QWidget* parent) : QWidget(parent) {
  resize(16, 26);
  setMouseTracking(true);  // the cursor changes over the drag strip
}

void TDragSpinner::SetValue(int value) {
  // The upper bound is never below min_, so a max under the min pins the value at min_.
  value = std::clamp(value, min_, std::max(min_, max_));
  if (value == value_) return;
  value_ = value;
  update();
  emit OnChange();
}

void TDragSpinner::SetMin(int min) {
  min_ = min;
  SetValue(value_);
}

void TDragSpinner::SetMax(int max) {
  max_ = max;
  SetValue(value_);
}

void TDragSpinner::SetImList(const TImageList* list) {
  imList_ = list;
  update();
}

// With height 26, SplitTop is 10: y below 10 is the up zone, 10 to 16 is the strip, and above 16
// is the down zone.
TDragSpinner::TZone TDragSpinner::ZoneAt(int y) const {
  const int t = SplitTop();
  if (y < t) return ZoneUp;
  if (y > t + 6) return ZoneDown;
  return ZoneStrip;
}

// For height 26 the paint rects are up 0..8, strip 9..16 and down 17..25. The strip paints from
// one pixel above its hit zone.
QRect TDragSpinner::PaintRect(TZone zone) const {
  const int t = SplitTop();
  switch (zone) {
    case ZoneUp: return QRect(0, 0, width(), std::max(t - 1, 0));
    case ZoneStrip: return QRect(0, t - 1, width(), 8);
    case ZoneDown: return QRect(0, t + 7, width(), std::max(height() - (t + 7), 0));
    default: return {};
  }
}

void TDragSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (TZone zone : {ZoneUp, ZoneStrip, ZoneDown}) {
    if (imList_ && !imList_->Empty()) {
      p.save();
      p.setClipRect(PaintRect(zone));
      // The whole picture is drawn at 0,0 and clipped to the zone, so each zone shows its own
      // slice of picture 0, or of picture 1 while pressed.
      imList_->Draw(p, 0, 0, pressed_[zone] ? 1 : 0);
      p.restore();
    } else {
      PaintBuiltin(p, zone);
    }
  }
}

void TDragSpinner::PaintBuiltin(QPainter& p, TZone zone) {
  const QRect r = PaintRect(zone);
  if (r.isEmpty()) return;
  const bool down = pressed_[zone];
  p.fillRect(r, Qt::black);
  const QRect face = r.adjusted(1, 1, -1, -1);
  if (face.isEmpty()) return;
  p.fillRect(face, ToQColor(10526880));
  const QColor light = ToQColor(14737632), dark = ToQColor(7368816);
  if (down) {
    p.fillRect(face.left(), face.top(), face.width(), 1, dark);
    p.fillRect(face.left(), face.top(), 1, face.height(), dark);
  } else {
    DrawBevel(p, face, light, dark);
    p.fillRect(face.left(), face.top(), 1, 1, Qt::white);
  }
  if (zone == ZoneStrip) return;
  const TImageList& arrows = BuiltinUpDownArrows();
  const int shift = down ? 1 : 0;
  const int x = r.left() + (r.width() - arrows.Width()) / 2 + shift;
  const int y = r.top() + (r.height() - arrows.Height()) / 2 + shift;
  arrows.Draw(p, x, y, zone == ZoneUp ? 0 : 1);
}

void TDragSpinner::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int y = e->position().toPoint().y();
  zone_ = ZoneAt(y);
  pressed_[zone_] = true;
  update();
  if (zone_ == ZoneStrip) {
    originY_ = y;
    startValue_ = value_;
    return;
  }
  SetValue(value_ + (zone_ == ZoneUp ? 1 : -1));
  if (!repeat_) {
    repeat_ = new QTimer(this);
    repeat_->setTimerType(Qt::PreciseTimer);
    connect(repeat_, &QTimer::timeout, this, &TDragSpinner::RepeatTick);
  }
  // The first repeat waits kFirstRepeatMs. RepeatTick then shortens the interval to kRepeatMs.
  repeat_->start(kFirstRepeatMs);
}

void TDragSpinner::RepeatTick() {
  if (repeat_->interval() != kRepeatMs) repeat_->setInterval(kRepeatMs);
  if (zone_ == ZoneUp || zone_ == ZoneDown) SetValue(value_ + (zone_ == ZoneUp ? 1 : -1));
}

void TDragSpinner::mouseMoveEvent(QMouseEvent* e) {
  const int y = e->position().toPoint().y();
  if (e->buttons() & Qt::LeftButton) {
    if (zone_ == ZoneStrip)
      SetValue(static_cast<int>(std::clamp<int64_t>(startValue_ + static_cast<int64_t>(originY_ - y) * moveSpeed_ / 16,
                                                    min_, std::max(min_, max_))));
    return;
  }
  // With no button held, only the cursor changes, marking the drag strip.
  if (e->buttons() == Qt::NoButton) setCursor(ZoneAt(y) == ZoneStrip ? Qt::SplitVCursor : Qt::ArrowCursor);
}

void TDragSpinner::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (repeat_) repeat_->stop();
  pressed_ = {};
  zone_ = ZoneNone;
  update();
}
