/*
 * Shows the pattern keypad as one picture from its list, chosen by the current value. A click maps
 * the point to a value, repaints and fires OnChange; SetValue repaints silently. The widget takes
 * the pictures' size whenever they are set or refilled.
 */
#include "ui/controls/PatternPad.h"

#include <QMouseEvent>
#include <QPainter>

#include "frontend/StepRowGeometry.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"

TPatternPad::TPatternPad(QWidget* parent) : QWidget(parent) {
  setObjectName("PatPad");
  SetHint(this, "|Select pattern");
  resize(60, 45);
}

void TPatternPad::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  update();
}

void TPatternPad::SetPictures(const TImageList* pictures) {
  pictures_ = pictures;
  ImagesChanged();
}

void TPatternPad::ImagesChanged() {
  if (pictures_ && !pictures_->Empty()) resize(pictures_->Width(), pictures_->Height());
  update();
}

void TPatternPad::paintEvent(QPaintEvent*) {
  if (!pictures_) return;
  QPainter p(this);
  // Values outside 1..9 show picture 0.
  pictures_->Draw(p, 0, 0, value_ >= 1 && value_ <= 9 ? value_ : 0);
}

void TPatternPad::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  // Every press sets the value and signals, even when it is unchanged, whatever the mouse button.
  value_ = PatternPadValueAt(at.x(), at.y(), width(), height());
  update();
  emit OnChange(value_);
}
