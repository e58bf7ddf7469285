/*
 * Paints the channel rows of the edited pattern over the wallpaper and edits the channels' on/off
 * state. Each row is a name cell followed by 16 step buttons, with an optional row of LEDs below
 * that lights step_. LastRowBottom and paintEvent use the same row pitch. ToggleMute and Solo
 * change the song's channels and repaint.
 */
#include "ui/mainwindow/ChannelArea.h"

#include <QPainter>

#include "engine/Engine.h"
#include "ui/skin/Style.h"

namespace {
constexpr int kTop = 6;
constexpr int kRowGap = 3;
constexpr int kCellRow = 27;
constexpr int kLedRow = 19;
}  // namespace

TChannelArea::TChannelArea(TEngine& engine, TStyle& style, QWidget* parent)
    : TWallpaperPanel(parent), engine_(engine), style_(style) {
  setObjectName("BackWP");
}

int TChannelArea::LastRowBottom() const {
  const int rows = engine_.Song().ChannelCount();
  // With LEDs each row takes 27+19+3 = 49 px, so 4 channels end at 6+4*49-3 = 199; without LEDs it
  // is 6+4*30-3 = 123.
  return kTop + rows * (kCellRow + (leds_ ? kLedRow : 0) + kRowGap) - kRowGap;
}

void TChannelArea::Relayout(bool leds) {
  leds_ = leds;
  // The height is at least the parent's, with 14 px left below the last row.
  resize(width(), std::max(LastRowBottom() + 14, parentWidget() ? parentWidget()->height() : 0));
  update();
}

void TChannelArea::ShowPosition(int step) {
  // No repaint when the step has not changed.
  if (step == step_) return;
  step_ = step;
  update();
}

void TChannelArea::ToggleMute(int channel) {
  TChannel& c = engine_.Song().Channel(channel);
  c.on = !c.on;
  engine_.Song().SetModified();
  update();
}

void TChannelArea::Solo(int channel) {
  TSong& song = engine_.Song();
  bool othersOff = true;
  // othersOff stays true only if every other channel is already off; in that case Solo turns all
  // channels on, otherwise only the chosen one.
  for (int i = 0; i < song.ChannelCount(); ++i)
    if (i != channel && song.Channel(i).on) othersOff = false;
  for (int i = 0; i < song.ChannelCount(); ++i) song.Channel(i).on = othersOff || i == channel;
  update();
}

void TChannelArea::RefreshRows() { update(); }

void TChannelArea::paintEvent(QPaintEvent* e) {
  TWallpaperPanel::paintEvent(e);
  QPainter p(this);
  const TSong& song = engine_.Song();
  const int pattern = song.EditedPattern();
  int y = kTop;
  QFont f("Arial");
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  for (int c = 0; c < song.ChannelCount(); ++c) {
    const TChannel& ch = song.Channel(c);
    p.setPen(ch.on ? QColor(210, 214, 220) : QColor(110, 110, 110));
    p.drawText(QRect(6, y, 100, kCellRow), Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(song.ChannelListText(c)));
    for (int s = 15; s >= 0; --s) {
      // Adds 2 to the picture index for steps 4–7 and 12–15, so groups of four alternate in look.
      const int picture = ch.GetStep(pattern, s) + 2 * ((s / 4) % 2);
      style_.noteBtn.Draw(p, 120 + 16 * s, y, picture);
      // LED picture 1 marks the current step; with step_ at -1, every LED uses picture 0.
      if (leds_) style_.posLed.Draw(p, 120 + 16 * s, y + kCellRow, s == step_ ? 1 : 0);
    }
    y += kCellRow + (leds_ ? kLedRow : 0) + kRowGap;
  }
}
