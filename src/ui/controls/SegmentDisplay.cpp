/*
 * Renders the value as digit pictures from right to left and emits OnMouseDown for any press.
 * Every setter goes through Fit, which resizes only when auto-sizing with a non-empty list but
 * always repaints.
 */
#include "ui/controls/SegmentDisplay.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/controls/ImageList.h"

TSegmentDisplay::TSegmentDisplay(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(20, 20);
}

void TSegmentDisplay::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void TSegmentDisplay::SetFormatWidth(int digits) {
  // Between 1 and 10 places, enough for the digits of any int.
  formatWidth_ = std::clamp(digits, 1, 10);
  Fit();
}

void TSegmentDisplay::SetGap(int gap) {
  gap_ = std::max(gap, 0);
  Fit();
}

void TSegmentDisplay::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  Fit();
}

void TSegmentDisplay::SetImList(const TImageList* list) {
  imList_ = list;
  Fit();
}

void TSegmentDisplay::ImagesChanged() { Fit(); }

void TSegmentDisplay::Fit() {
  if (autoSize_ && imList_ && !imList_->Empty())
    resize((imList_->Width() + gap_) * formatWidth_, imList_->Height());
  update();
}

int TSegmentDisplay::ImageAt(int place) const {
  int v = value_;
  for (int i = 0; i < place; ++i) v = v > 0 ? v / 10 : v;
  // A zero value still shows a zero at place 0: value 7 gives image 8 at place 0 and blanks at
  // every other place.
  if (v > 0) return v % 10 + 1;
  return place == 0 ? 1 : 0;
}

void TSegmentDisplay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The black fill covers the gaps and any unused width, since the widget is marked opaque.
  p.fillRect(rect(), Qt::black);
  if (!imList_ || imList_->Empty()) return;
  const int step = imList_->Width() + gap_;
  int x = width() - imList_->Width();
  for (int place = 0; place < formatWidth_; ++place, x -= step) imList_->Draw(p, x, 0, ImageAt(place));
}

void TSegmentDisplay::mousePressEvent(QMouseEvent* e) { emit OnMouseDown(e->button()); }
