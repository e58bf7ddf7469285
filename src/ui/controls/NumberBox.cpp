/*
 * A line edit that holds a decimal integer, with a TNumberBoxButtons child at its right edge.
 * Up/Down keys and the button halves call Step. Step adds Increment, saturates to the int range,
 * clamps and writes the text. Every text change is re-sent as OnChange. Key presses are filtered
 * by the edit and read-only settings, and losing focus pulls out-of-range text back into range.
 */
#include "ui/controls/NumberBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <algorithm>
#include <cstdint>

#include "ui/controls/BuiltinPictures.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/UiHelpers.h"

namespace {
// Signs are allowed at any position, so text such as "1-2" fails to parse and Value reads it as 0.
bool IsAllowedCharacter(QChar c) { return c.isDigit() || c == '+' || c == '-'; }
}  // namespace

TNumberBox::TNumberBox(QWidget* parent) : QLineEdit(parent) {
  resize(50, 21);
  setText("0");
  // Pasted text obeys the same rule as typed characters.
  setValidator(new QRegularExpressionValidator(QRegularExpression("[+\\-0-9]*"), this));
  buttons_ = new TNumberBoxButtons(this);
  // The right margin keeps the text from running under the button pair.
  setTextMargins(0, 0, kButtonWidth + 1, 0);
  // Signal-to-signal connection: any text change, typed or set from code, fires OnChange.
  connect(this, &QLineEdit::textChanged, this, &TNumberBox::OnChange);
}

QWidget* TNumberBox::Buttons() const { return buttons_; }

int TNumberBox::Value() const {
  bool ok = false;
  // Empty text, a lone sign or a number beyond the int range fails toInt and gives 0.
  const int v = text().toInt(&ok, 10);
  return ok ? v : 0;
}

int TNumberBox::Clamp(int value) const {
  // Equal bounds, including the default 0 and 0, mean no limit. Bounds may be given either way
  // round, so min 10 and max 1 clamp to 1..10.
  if (minValue_ == maxValue_) return value;
  return std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
}

void TNumberBox::SetValue(int value) { setText(QString::number(Clamp(value))); }

void TNumberBox::Step(int direction) {
  if (isReadOnly()) {
    QApplication::beep();
    return;
  }
  // 64-bit maths keeps Value plus Increment from overflowing near the int limits before clamping.
  const int64_t next = static_cast<int64_t>(Value()) + static_cast<int64_t>(direction) * increment_;
  SetValue(static_cast<int>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
}

void TNumberBox::StepUp() { Step(1); }
void TNumberBox::StepDown() { Step(-1); }

void TNumberBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    Step(e->key() == Qt::Key_Up ? 1 : -1);
    return;
  }
  if (!editorEnabled_ && e->key() == Qt::Key_Backspace) {
    QApplication::beep();
    return;
  }
  const QString typed = e->text();
  // Control combinations such as copy shortcuts pass through even when editing is off.
  const bool printable = !typed.isEmpty() && typed.at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier);
  if (printable && (!editorEnabled_ || !IsAllowedCharacter(typed.at(0)))) {
    QApplication::beep();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TNumberBox::focusOutEvent(QFocusEvent* e) {
  const int v = Value();
  // Text is rewritten only when its value lies outside the bounds; in-range text stays exactly as
  // typed.
  if (Clamp(v) != v) SetValue(v);
  QLineEdit::focusOutEvent(e);
}

void TNumberBox::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  // The pair sits vertically centred, and stays at the top when the box is shorter than 17 pixels.
  buttons_->setGeometry(width() - kButtonWidth - 1, std::max((height() - kButtonHeight) / 2, 0), kButtonWidth,
                        kButtonHeight);
}

// ---------------------------------------------------------------- button pair

TNumberBoxButtons::TNumberBoxButtons(TNumberBox* owner) : QWidget(owner), owner_(owner), repeat_(new QTimer(this)) {
  setCursor(Qt::ArrowCursor);
  resize(TNumberBox::kButtonWidth, TNumberBox::kButtonHeight);
  repeat_->setTimerType(Qt::PreciseTimer);
  // The first timeout comes 200 ms after the press and then switches to 50 ms. While the pointer
  // is off the pressed half the timer keeps running but steps nothing.
  connect(repeat_, &QTimer::timeout, this, [this] {
    repeat_->setInterval(50);
    if (over_) Fire();
  });
}

int TNumberBoxButtons::HalfAt(const QPoint& p) const {
  if (!rect().contains(p)) return -1;
  // With height 17, half is 8: rows 0..7 step up and rows 8..16 step down, matching the painted
  // halves.
  return p.y() < height() / 2 ? 0 : 1;
}

void TNumberBoxButtons::Fire() {
  if (pressed_ == 0) owner_->StepUp();
  if (pressed_ == 1) owner_->StepDown();
}

void TNumberBoxButtons::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  pressed_ = HalfAt(e->position().toPoint());
  over_ = pressed_ >= 0;
  if (pressed_ < 0) return;
  // Focusing the box means a later focus loss applies its range check.
  owner_->setFocus(Qt::MouseFocusReason);
  update();
  // The press steps once at once; the timer adds the repeats.
  Fire();
  repeat_->start(200);
}

void TNumberBoxButtons::mouseMoveEvent(QMouseEvent* e) {
  if (pressed_ < 0) return;
  // A half counts as held only while the pointer is on the half where the press began.
  const bool over = HalfAt(e->position().toPoint()) == pressed_;
  if (over != over_) {
    over_ = over;
    update();
  }
}

void TNumberBoxButtons::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  repeat_->stop();
  pressed_ = -1;
  over_ = false;
  update();
}

void TNumberBoxButtons::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TImageList& arrows = BuiltinUpDownArrows();
  const int half = height() / 2;
  for (int i = 0; i < 2; ++i) {
    // The lower half takes any odd remaining row.
    const QRect r(0, i * half, width(), i == 0 ? half : height() - half);
    const bool down = pressed_ == i && over_;
    p.fillRect(r, palette().button());
    // Swapping light and shadow makes the pressed half look sunken, and its arrow shifts one pixel
    // down and right.
    if (down)
      DrawBevel(p, r, palette().shadow().color(), palette().light().color());
    else
      DrawBevel(p, r, palette().light().color(), palette().shadow().color());
    const int shift = down ? 1 : 0;
    // Picture 0 of the built-in list is drawn on the upper half and picture 1 on the lower.
    arrows.Draw(p, r.left() + (r.width() - arrows.Width()) / 2 + shift,
                r.top() + (r.height() - arrows.Height()) / 2 + shift, i);
  }
}
