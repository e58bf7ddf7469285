/*
 * Paints and drives three custom widgets. TWAVWheel keeps a value in 0..max_, shows it as one
 * frame of an image list or as a drawn knob, and changes it by vertical mouse drags that emit
 * OnChange. TWAVScope draws a background grid and then one point per pixel column from the
 * attached sample, in line, dot or bar style. TWAVVolumeter splits two stacked bars from a
 * two-picture image list into lit and unlit parts by the left and right peaks. All three read
 * their image lists and sample through pointers at paint time.
 */
#include "ui/controls/WAVScope.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "audio/WAVSample.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"

// ---------------------------------------------------------------- knob

TWAVWheel::TWAVWheel(QWidget* parent) : QWidget(parent) { resize(29, 29); }

// The upper bound is never below zero, so the clamp always has a valid range; an unchanged value
// skips the repaint.
void TWAVWheel::SetValue(int value) {
  value = std::clamp(value, 0, std::max(max_, 0));
  if (value == value_) return;
  value_ = value;
  update();
}

void TWAVWheel::SetMax(int max) {
  max_ = std::max(max, 0);
  // Shrinking the range pulls the current value down with it, e.g. value 100 becomes 64 after
  // SetMax(64).
  value_ = std::clamp(value_, 0, max_);
  update();
}

void TWAVWheel::SetWheelIL(const TImageList* list) {
  wheelIL_ = list;
  ImagesChanged();
}

void TWAVWheel::SetBorder(bool border) {
  border_ = border;
  ImagesChanged();
}

// A bordered knob takes the image size plus one pixel each way, the column and row where
// paintEvent draws the shadow; with no pictures the size is left alone.
void TWAVWheel::ImagesChanged() {
  if (wheelIL_ && !wheelIL_->Empty()) {
    const int extra = border_ ? 1 : 0;
    resize(wheelIL_->Width() + extra, wheelIL_->Height() + extra);
  }
  update();
}

// Maps the value onto frames 0..count-1, rounded to nearest: 32 frames, max 127 and value 64 give
// (31*64 + 63) / 127 = 16.
int TWAVWheel::FrameIndex() const {
  const int frames = wheelIL_ ? wheelIL_->Count() : 0;
  if (frames <= 1 || max_ <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(frames - 1) * value_ + max_ / 2) / max_);
}

void TWAVWheel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (wheelIL_ && !wheelIL_->Empty()) {
    wheelIL_->Draw(p, 0, 0, FrameIndex());
  } else {
    // No pictures: a plain dark knob with a pointer from 7 to 5 o'clock.
    p.setRenderHint(QPainter::Antialiasing);
    const int size = std::min(width(), height()) - (border_ ? 1 : 0);
    const QRectF face(1.5, 1.5, size - 3, size - 3);
    p.setPen(QPen(QColor(16, 16, 16), 1));
    p.setBrush(QColor(70, 72, 76));
    p.drawEllipse(face);
    // The pointer sweeps 270 degrees clockwise: value 0 points at 225 degrees, max at -45 and the
    // midpoint straight up; sine is negated because screen y grows downward.
    const double turn = max_ > 0 ? static_cast<double>(value_) / max_ : 0.0;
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

void TWAVWheel::mousePressEvent(QMouseEvent* e) {
  const Qt::MouseButton button = e->button();
  // Other buttons start no drag; with a popup menu set, the right button is left to the context
  // menu.
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  if (button == Qt::RightButton && popupMenu_) return;
  originY_ = e->position().toPoint().y();
  startValue_ = value_;
  // The configured button drags at full speed and the other at a third, e.g. 32 becomes 10.
  speed_ = button == mouseButton_ ? moveSpeed_ : moveSpeed_ / 3;
  dragging_ = true;  // Qt keeps the mouse with this widget until the release
}

void TWAVWheel::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const int y = e->position().toPoint().y();
  // With speed 32, moving up 10 pixels gives 10*32/16 = 20 steps. Moving down lowers the value,
  // and because the change is measured from the press, a drag that hit a limit follows the mouse
  // straight back.
  const int64_t delta = static_cast<int64_t>(originY_ - y) * speed_ / 16;  // truncates toward zero
  const int value = static_cast<int>(std::clamp<int64_t>(startValue_ + delta, 0, max_));
  if (value == value_) return;
  value_ = value;
  update();
  emit OnChange();
}

void TWAVWheel::mouseReleaseEvent(QMouseEvent* e) {
  // Releasing any button except the middle one ends the drag.
  if (e->button() != Qt::MiddleButton) dragging_ = false;
}

void TWAVWheel::contextMenuEvent(QContextMenuEvent* e) {
  if (popupMenu_) popupMenu_->popup(e->globalPos());
}

// ---------------------------------------------------------------- oscilloscope

TWAVScope::TWAVScope(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the widget before painting, since it claims to paint its own background.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, 41);
}

int64_t TWAVScope::FrameIndex(int x, int width, int64_t frames) {
  // The divisor is width + 1, so x = width, the last point the line style reads, stays below
  // frames: 100 columns over 1000 frames give 990 there and 980 at x = 99.
  return static_cast<int64_t>(x) * frames / (static_cast<int64_t>(width) + 1);
}

void TWAVScope::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const int w = width();
  const int h = height() / 2;
  if (backImages_ && !backImages_->Empty()) {
    backImages_->Draw(p, 0, 0, 0);
  } else {
    p.fillRect(e->rect(), ToQColor(backColor_));
    const QColor grid = ToQColor((backColor_ + 1052688u) & 0x00FFFFFFu);
    // Six horizontal lines at quarter steps of the half height, above and below the centre row,
    // which gets its own colour.
    for (int i = -3; i <= 3; ++i)
      if (i != 0) p.fillRect(0, i * h / 4 + h, w, 1, grid);
    for (int i = 0; i <= 32; ++i) p.fillRect(i * (w - 1) / 32, 0, 1, height(), grid);
    p.fillRect(0, h, w, 1, ToQColor(centerColor_));
  }

  if (!sample_ || sample_->Empty()) return;
  // Only frames that the data really holds are read.
  const int64_t frames = std::min<int64_t>(sample_->frames, static_cast<int64_t>(sample_->data.size() / 2));
  if (frames <= 0) return;
  auto offset = [&](int x) {
    const int64_t i = FrameIndex(x, w, frames);
    // Each frame reads entries 2i and 2i+1. Their sum is scaled so that 65536 spans the half
    // height, e.g. a sum of 32768 with h = 20 lifts the point 10 rows.
    const int v = sample_->data[static_cast<size_t>(2 * i)] + sample_->data[static_cast<size_t>(2 * i + 1)];
    return static_cast<int>(static_cast<int64_t>(v) * h / 65536);
  };
  const QColor line = ToQColor(lineColor_);
  switch (style_) {
    case StyleDots:
      for (int x = 0; x < w; ++x) p.fillRect(x, h - offset(x), 1, 1, line);
      break;
    case StyleBars:
      for (int x = 0; x < w; ++x) {
        const int d = offset(x);
        // Each bar reaches one row past the offset, so a zero offset still draws the centre pixel:
        // d = 3 fills rows h-3..h, and d = -2 fills rows h..h+2.
        const int e2 = d >= 0 ? d + 1 : d - 1;
        // From the centre row toward h - e, the end row itself not drawn.
        if (e2 > 0)
          p.fillRect(x, h - e2 + 1, 1, e2, line);
        else
          p.fillRect(x, h, 1, -e2, line);
      }
      break;
    // Taken for any style other than dots or bars; it joins w + 1 points from x = 0 to x = w.
    default: {
      p.setPen(line);
      QPoint previous(0, h - offset(0));
      for (int x = 1; x <= w; ++x) {
        const QPoint next(x, h - offset(x));
        p.drawLine(previous, next);
        previous = next;
      }
      break;
    }
  }
}

void TWAVScope::mousePressEvent(QMouseEvent* e) { emit OnMouseDown(e->button()); }

// ---------------------------------------------------------------- peak meter

TWAVVolumeter::TWAVVolumeter(QWidget* parent) : QWidget(parent) { resize(49, 24); }

void TWAVVolumeter::SetImages(const TImageList* list) {
  images_ = list;
  // Opaque painting is claimed only while a list is set.
  setAttribute(Qt::WA_OpaquePaintEvent, list != nullptr);
  update();
}

int TWAVVolumeter::LitLength(int32_t peak, int imageWidth) {
  // Full scale lights the whole width; below it the lit part grows in steps of three pixels: peak
  // 16384 on a 48-pixel image gives (786432 + 32767) / 98301 = 8 steps, 24 pixels.
  if (peak >= 32767) return imageWidth;
  return static_cast<int>((static_cast<int64_t>(peak) * imageWidth + 32767) / 98301) * 3;
}

void TWAVVolumeter::paintEvent(QPaintEvent*) {
  // Picture 1 is the lit bar and picture 0 the unlit one; with fewer than two, nothing is drawn.
  if (!images_ || images_->Count() < 2) return;
  QPainter p(this);
  const int iw = images_->Width();
  const int ih = images_->Height();
  int32_t* peaks[2] = {&leftPeak_, &rightPeak_};
  for (int row = 0; row < 2; ++row) {
    int32_t& peak = *peaks[row];
    // The peaks are clamped in place, so LeftPeak and RightPeak return the clamped values
    // afterwards.
    peak = std::clamp(peak, 0, 32767);
    const int lit = std::min(LitLength(peak, iw), iw);
    const int y = row * ih;
    p.save();
    // Row 0 shows the left peak and row 1 below it the right; the lit picture covers the left part
    // and the unlit one the rest, so each pixel is drawn once.
    p.setClipRect(0, y, lit, ih);
    images_->Draw(p, 0, y, 1);
    p.setClipRegion(QRegion(0, y, iw, ih).subtracted(QRegion(0, y, lit, ih)));
    images_->Draw(p, 0, y, 0);
    p.restore();
  }
}
