/*
 * Paints a right-aligned row of digit images for an integer value and reports any mouse press as
 * OnMouseDown. Fit resizes the widget to FormatWidth cells, each one image width plus the gap, but
 * only when auto-sizing with a non-empty list.
 */
#include "ui/controls/Rcadigi.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/controls/ImageList.h"

TRCADigital::TRCADigital(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(20, 20);
}

void TRCADigital::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void TRCADigital::SetFormatWidth(int digits) {
  formatWidth_ = std::clamp(digits, 1, 10);
  Fit();
}

void TRCADigital::SetGap(int gap) {
  gap_ = std::max(gap, 0);
  Fit();
}

void TRCADigital::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  Fit();
}

void TRCADigital::SetImList(const TImageList* list) {
  imList_ = list;
  Fit();
}

void TRCADigital::ImagesChanged() { Fit(); }

void TRCADigital::Fit() {
  if (autoSize_ && imList_ && !imList_->Empty())
    resize((imList_->Width() + gap_) * formatWidth_, imList_->Height());
  update();
}

int TRCADigital::ImageAt(int place) const {
  int v = value_;
  // Place i divides the value by 10 i times; value 205 with four places gives images 6, 1 and 3,
  // then 0 for the blank leading place.
  for (int i = 0; i < place; ++i) v = v > 0 ? v / 10 : v;
  if (v > 0) return v % 10 + 1;
  return place == 0 ? 1 : 0;
}

void TRCADigital::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (!imList_ || imList_->Empty()) return;
  const int step = imList_->Width() + gap_;
  // Place 0 sits flush with the right edge; each further place is one image width plus the gap to
  // the left.
  int x = width() - imList_->Width();
  for (int place = 0; place < formatWidth_; ++place, x -= step) imList_->Draw(p, x, 0, ImageAt(place));
}

void TRCADigital::mousePressEvent(QMouseEvent* e) { emit OnMouseDown(e->button()); }
