/*
 * Implements a slider whose position maps linearly onto the knob's offset along the track. The
 * knob is a child widget that forwards mouse input back here. All geometry flows through
 * KnobLength, Travel and CrossCentre, so PlaceKnob must follow any change to size, range, gap,
 * ticks or pictures. A track press pages toward the pointer at once and again on each timer tick
 * until release. SetPosition stays silent, while UserSetPosition also emits OnChange.
 */
#include "ui/controls/Slider.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "ui/controls/BuiltinPictures.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"

namespace {
constexpr int kLongTick = 7;
constexpr int kShortTick = 4;
constexpr int kTickRoom = 7;  // the cross size a tick side takes from the knob's centring
}  // namespace

// ---------------------------------------------------------------- knob

TSliderKnob::TSliderKnob(TTrackSlider* slider) : QWidget(slider), slider_(slider) {}

void TSliderKnob::paintEvent(QPaintEvent*) {
  const TImageList* list = slider_->KnobIL();
  if (!list || list->Empty()) return;
  QPainter p(this);
  int index = 0;
  // Image 0 is normal and 1 disabled; the pressed image 2 is used only when the list holds more
  // than two images.
  if (!slider_->isEnabled())
    index = 1;
  else if (pressed_ && list->Count() > 2)
    index = 2;
  list->Draw(p, 0, 0, index);
}

void TSliderKnob::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  pressed_ = true;
  slider_->KnobPressed(mapToParent(e->position().toPoint()));
  update();
}

void TSliderKnob::mouseMoveEvent(QMouseEvent* e) {
  if (pressed_ && (e->buttons() & Qt::LeftButton)) slider_->KnobMoved(mapToParent(e->position().toPoint()));
}

void TSliderKnob::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  update();
  slider_->MouseUp();
}

// ---------------------------------------------------------------- slider

TTrackSlider::TTrackSlider(QWidget* parent)
    : QWidget(parent), knob_(new TSliderKnob(this)), pageTimer_(new QTimer(this)) {
  resize(40, 150);
  // While the track is held, the timer repeats PageTowardPointer every kPageRepeatMs.
  pageTimer_->setInterval(kPageRepeatMs);
  connect(pageTimer_, &QTimer::timeout, this, &TTrackSlider::PageTowardPointer);
  ApplyFocusPolicy();
  PlaceKnob();
}

void TTrackSlider::SetMin(int v) { SetRange(v, max_); }
void TTrackSlider::SetMax(int v) { SetRange(min_, v); }

void TTrackSlider::SetRange(int min, int max) {
  min_ = min;
  // A max below min is raised to min, so the range is never negative; the position is re-clamped
  // without emitting OnChange.
  max_ = std::max(min, max);
  position_ = std::clamp(position_, min_, max_);
  PlaceKnob();
  update();
}

void TTrackSlider::SetPosition(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  PlaceKnob();
}

void TTrackSlider::UserSetPosition(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  PlaceKnob();
  emit OnChange();
}

void TTrackSlider::SetOrientation(TOrientation o) {
  // The built-in knob picture and all the geometry depend on orientation, hence the full
  // ImagesChanged refresh.
  orientation_ = o;
  ImagesChanged();
}

void TTrackSlider::SetFrequency(int v) {
  frequency_ = std::max(v, 1);
  update();
}

void TTrackSlider::SetnBigTicks(int v) {
  bigTicks_ = std::max(v, 0);
  update();
}

void TTrackSlider::SetTickMarks(TTickMarks t) {
  tickMarks_ = t;
  PlaceKnob();
  update();
}

void TTrackSlider::SetFocusOnClick(bool on) {
  focusOnClick_ = on;
  ApplyFocusPolicy();
}

void TTrackSlider::SetCanGetFocus(bool on) {
  canGetFocus_ = on;
  ApplyFocusPolicy();
}

void TTrackSlider::ApplyFocusPolicy() {
  if (!canGetFocus_)
    setFocusPolicy(Qt::NoFocus);
  else
    setFocusPolicy(focusOnClick_ ? Qt::StrongFocus : Qt::TabFocus);
  // The knob never takes focus, so arrow keys keep reaching the slider.
  knob_->setFocusPolicy(Qt::NoFocus);
}

void TTrackSlider::SetSideGap(int v) {
  sideGap_ = std::max(v, 0);
  PlaceKnob();
  update();
}

const TImageList* TTrackSlider::KnobIL() const {
  if (knobIL_ && !knobIL_->Empty()) return knobIL_;
  // Never returns null, which KnobLength and KnobRect rely on.
  return &BuiltinSliderKnob(orientation_ == Horizontal);
}

void TTrackSlider::SetKnobIL(const TImageList* list) {
  knobIL_ = list;
  ImagesChanged();
}

void TTrackSlider::SetBackIL(const TImageList* list) {
  backIL_ = list;
  update();
}

void TTrackSlider::ImagesChanged() {
  PlaceKnob();
  knob_->update();
  update();
}

int TTrackSlider::KnobLength() const {
  const TImageList* list = KnobIL();
  return orientation_ == Vertical ? list->Height() : list->Width();
}

int TTrackSlider::Travel() const {
  // A slider shorter than its knob still divides by a travel of at least one pixel.
  return std::max(TrackLength() - 2 * sideGap_ - KnobLength(), 1);
}

int TTrackSlider::KnobOffset() const {
  if (max_ == min_) return sideGap_;
  // Linear in the position: min 0, max 1000, position 500, travel 120 and side gap 5 put the knob
  // at 5 + 60 = 65. A zero range pins the knob at the side gap, which avoids a division by zero.
  return sideGap_ + static_cast<int>(static_cast<int64_t>(position_ - min_) * Travel() / (max_ - min_));
}

int TTrackSlider::PositionAt(int along) const {
  // Inverse of KnobOffset, measured at the knob centre: along 75 with gap 5 and knob 20 gives
  // (75-5-10+1)*1000/120 = 508, which is then clamped into the range.
  const int64_t p = min_ + static_cast<int64_t>(along - sideGap_ - KnobLength() / 2 + 1) * (max_ - min_) / Travel();
  return static_cast<int>(std::clamp<int64_t>(p, min_, max_));
}

int TTrackSlider::CrossCentre() const {
  int cross = CrossSize();
  // Ticks on one side push the knob's centre toward the other side: a 40-pixel cross gives 20 with
  // ticks on both sides, 24 with top-left ticks and 17 with bottom-right ticks.
  if (tickMarks_ == TicksTopLeft) cross += kTickRoom;
  if (tickMarks_ == TicksBottomRight) cross -= kTickRoom;
  return (cross + 1) / 2;
}

QRect TTrackSlider::KnobRect() const {
  const TImageList* list = KnobIL();
  const int across = orientation_ == Vertical ? list->Width() : list->Height();
  const int crossStart = CrossCentre() - (across + 1) / 2;
  if (orientation_ == Vertical) return QRect(crossStart, KnobOffset(), list->Width(), list->Height());
  return QRect(KnobOffset(), crossStart, list->Width(), list->Height());
}

void TTrackSlider::PlaceKnob() { knob_->setGeometry(KnobRect()); }

std::vector<TTrackSlider::Tick> TTrackSlider::Ticks() const {
  std::vector<Tick> ticks;
  const int64_t range = static_cast<int64_t>(max_) - min_;
  // A tick per pixel is the most that can be seen.
  const int64_t n = std::min<int64_t>((range - 1) / frequency_ + 2, std::max(Travel(), 1) + 1);
  if (n < 2) return ticks;
  // Every k-th tick is long; with n 21 and nBigTicks 3, k is 5, so ticks 0, 5, 10, 15 and 20 are
  // long. The last tick is always long.
  const int64_t k = (n - 2) / (bigTicks_ + 1) + 1;
  const int first = sideGap_ + KnobLength() / 2;
  for (int64_t i = 0; i < n; ++i) {
    const bool big = i % k == 0 || i == n - 1;
    // Ticks spread evenly over the travel, starting at the knob centre's lowest position.
    ticks.push_back({static_cast<int>(i * Travel() / (n - 1) + first), big ? kLongTick : kShortTick});
  }
  return ticks;
}

void TTrackSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (backIL_ && !backIL_->Empty()) {
    // A background picture replaces the groove and the ticks entirely; the focus frame is still
    // drawn afterwards.
    backIL_->Draw(p, 0, 0, 0);
  } else {
    const bool vertical = orientation_ == Vertical;
    auto fill = [&](int along, int cross, int alongLen, int crossLen, const QColor& colour) {
      if (vertical)
        p.fillRect(cross, along, crossLen, alongLen, colour);
      else
        p.fillRect(along, cross, alongLen, crossLen, colour);
    };
    const QColor shadow = palette().dark().color();
    const QColor light = palette().light().color();
    const int c = CrossCentre() - 1;  // the 0-based centre row or column
    // The groove: four pixels across, sunken.
    const int grooveStart = sideGap_ + KnobLength() / 2 - 3;
    const int grooveLen = Travel() + 6;
    fill(grooveStart, c - 2, grooveLen, 4, Qt::black);
    // Shadow on the leading and upper edges and light on the trailing and lower edges give the
    // sunken look.
    fill(grooveStart, c - 2, grooveLen, 1, shadow);
    fill(grooveStart, c - 2, 1, 4, shadow);
    fill(grooveStart, c + 1, grooveLen, 1, light);
    fill(grooveStart + grooveLen - 1, c - 2, 1, 4, light);
    for (const Tick& t : Ticks()) {
      if (tickMarks_ != TicksBottomRight) {
        // Ticks before the groove end at c-9 and grow away from it; ticks after the groove start
        // at c+8. Each tick is a shadow line followed by a light line one pixel further along.
        fill(t.along, c - 9 - t.length + 1, 1, t.length, shadow);
        fill(t.along + 1, c - 9 - t.length + 1, 1, t.length, light);
      }
      if (tickMarks_ != TicksTopLeft) {
        fill(t.along, c + 8, 1, t.length, shadow);
        fill(t.along + 1, c + 8, 1, t.length, light);
      }
    }
  }
  if (hasFocus() && canGetFocus_) {
    QPen pen(palette().windowText().color(), 1, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TTrackSlider::resizeEvent(QResizeEvent*) { PlaceKnob(); }

void TTrackSlider::changeEvent(QEvent* e) {
  // The knob's picture depends on the slider's enabled state, so the knob must repaint too.
  if (e->type() == QEvent::EnabledChange) knob_->update();
  QWidget::changeEvent(e);
}

void TTrackSlider::KnobPressed(const QPoint& inSlider) {
  if (focusOnClick_ && canGetFocus_) setFocus(Qt::MouseFocusReason);
  // A press on the knob snaps its centre to the pointer at once.
  UserSetPosition(PositionAt(Along(inSlider)));
}

void TTrackSlider::KnobMoved(const QPoint& inSlider) { UserSetPosition(PositionAt(Along(inSlider))); }

void TTrackSlider::MouseUp() {
  pageTimer_->stop();
  emit OnRelease();
}

void TTrackSlider::PageTowardPointer() {
  const int64_t range = static_cast<int64_t>(max_) - min_;
  if (range <= 0) return;
  const int64_t page = Travel() * static_cast<int64_t>(pageSize_) / range;
  // d is the knob centre minus the pointer. With travel 120, range 1000 and page 100, a page is 12
  // pixels. A pointer farther away than that moves the knob a page toward it; a nearer pointer
  // snaps the knob to it.
  const int64_t d = KnobOffset() + KnobLength() / 2 - pointerAlong_ - 1;
  if (d > page)
    UserSetPosition(position_ - pageSize_);
  else if (d < -page)
    UserSetPosition(position_ + pageSize_);
  else
    UserSetPosition(PositionAt(pointerAlong_));
}

void TTrackSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (focusOnClick_ && canGetFocus_) setFocus(Qt::MouseFocusReason);
  pointerAlong_ = Along(e->position().toPoint());
  // Pages once at the press; the timer then repeats while mouseMoveEvent keeps pointerAlong_
  // current.
  PageTowardPointer();
  pageTimer_->start();
}

void TTrackSlider::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) pointerAlong_ = Along(e->position().toPoint());
}

void TTrackSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) MouseUp();
}

void TTrackSlider::keyPressEvent(QKeyEvent* e) {
  if (!canGetFocus_) {
    QWidget::keyPressEvent(e);
    return;
  }
  int next = position_;
  switch (e->key()) {
    case Qt::Key_PageUp: next = position_ - pageSize_; break;
    case Qt::Key_PageDown: next = position_ + pageSize_; break;
    case Qt::Key_End: next = max_; break;
    case Qt::Key_Home: next = min_; break;
    case Qt::Key_Left:
    case Qt::Key_Up: next = position_ - lineSize_; break;
    case Qt::Key_Right:
    case Qt::Key_Down: next = position_ + lineSize_; break;
    // The midpoint is summed in 64 bits so large ranges do not overflow.
    case Qt::Key_Insert: next = static_cast<int>((static_cast<int64_t>(min_) + max_) / 2); break;
    default: QWidget::keyPressEvent(e); return;
  }
  // Only a real change marks a key change as pending for OnRelease.
  if (std::clamp(next, min_, max_) != position_) keyChanged_ = true;
  UserSetPosition(next);
  e->accept();
}

void TTrackSlider::keyReleaseEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      // Auto-repeats do not end the change. Insert is not listed here, so a change it makes is
      // reported only when focus leaves.
      if (canGetFocus_ && !e->isAutoRepeat()) {
        keyChanged_ = false;
        emit OnRelease();
      }
      e->accept();
      return;
    default: QWidget::keyReleaseEvent(e);
  }
}

void TTrackSlider::focusOutEvent(QFocusEvent* e) {
  // A key change still pending when focus leaves is reported as finished here.
  if (keyChanged_) {
    keyChanged_ = false;
    emit OnRelease();
  }
  QWidget::focusOutEvent(e);
  update();
}
