/*
 * Draws a filled bar inside a two-level sunken bevel, with an optional centred percentage whose
 * colours invert where the bar ends. The setters clamp the position into 0..max and repaint.
 * BarWidth and Text scale by EffectiveMax, so a max of zero never divides by zero.
 */
#include "ui/controls/ProgressGauge.h"

#include <QPainter>
#include <algorithm>

#include "base/Colour.h"
#include "ui/controls/UiHelpers.h"

TProgressGauge::TProgressGauge(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(150, 20);
  QFont f("Arial");
  f.setBold(true);
  f.setPointSize(10);
  setFont(f);
}

void TProgressGauge::SetPosition(int position) {
  // The upper bound is kept non-negative because std::clamp needs lo <= hi.
  position = std::clamp(position, 0, std::max(max_, 0));
  if (position == position_) return;
  position_ = position;
  update();
}

void TProgressGauge::SetMax(int max) {
  max_ = std::max(max, 0);
  position_ = std::clamp(position_, 0, max_);
  update();
}

void TProgressGauge::SetShowPercentage(bool on) {
  showPercentage_ = on;
  update();
}

void TProgressGauge::SetColor(uint32_t colour) {
  color_ = colour;
  update();
}

int TProgressGauge::BarWidth() const {
  // The bevels take 3 pixels per side; width 150, position 50 and max 100 give 144*50/100 = 72
  // filled pixels.
  return static_cast<int>(static_cast<int64_t>(std::max(width() - 6, 0)) * position_ / EffectiveMax());
}

QString TProgressGauge::Text() const {
  return QString::number(static_cast<int64_t>(position_) * 100 / EffectiveMax()) + "%";
}

uint32_t TProgressGauge::ShadowColour(uint32_t bar) {
  // Lifts each channel by 144, saturating at 255 from 112 upward; a channel of 100 becomes 244.
  auto raise = [](int part) { return part >= 112 ? 255 : part + 144; };
  return MakeColour(raise(ColourRed(bar)), raise(ColourGreen(bar)), raise(ColourBlue(bar)));
}

void TProgressGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  DrawBevel(p, rect(), palette().dark().color(), palette().light().color());
  DrawBevel(p, rect().adjusted(1, 1, -1, -1), palette().shadow().color(), palette().midlight().color());
  const QRect inner = rect().adjusted(3, 3, -3, -3);
  if (inner.isEmpty()) return;
  const QRect bar(inner.left(), inner.top(), BarWidth(), inner.height());
  const QRect rest(bar.right() + 1, inner.top(), inner.width() - bar.width(), inner.height());
  p.fillRect(bar, ToQColor(color_));
  p.fillRect(rest, Qt::black);
  if (!showPercentage_) return;
  p.setFont(font());
  const QString text = Text();
  p.save();
  // Inside the bar the text is black over a lighter shadow offset by one pixel; outside it the
  // text is the bar colour on black, so the characters change colour exactly at the bar's edge.
  p.setClipRect(bar);
  p.setPen(ToQColor(ShadowColour(color_)));
  p.drawText(inner.translated(1, 1), Qt::AlignCenter, text);
  p.setPen(Qt::black);
  p.drawText(inner, Qt::AlignCenter, text);
  p.restore();
  p.setClipRect(rest);
  p.setPen(ToQColor(color_));
  p.drawText(inner, Qt::AlignCenter, text);
}
