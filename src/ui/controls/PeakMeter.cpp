/*
 * Paints two stacked bars from a two-picture list: picture 1 for the lit part and picture 0 for
 * the rest. The split point for each bar comes from LitLength. Setting a peak does not repaint,
 * and paintEvent itself clamps the stored peaks into 0..32767.
 */
#include "ui/controls/PeakMeter.h"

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

TPeakMeter::TPeakMeter(QWidget* parent) : QWidget(parent) { resize(49, 24); }

void TPeakMeter::SetImages(const TImageList* list) {
  images_ = list;
  // The widget is marked opaque only while it has a list to paint.
  setAttribute(Qt::WA_OpaquePaintEvent, list != nullptr);
  update();
}

int TPeakMeter::LitLength(int32_t peak, int imageWidth) {
  if (peak >= 32767) return imageWidth;
  // 98301 is 3 * 32767, so the result is rounded and lit in 3-pixel steps. A peak of 16384 on a
  // 48-pixel bar gives (786432 + 32767) / 98301 = 8, times 3 = 24.
  return static_cast<int>((static_cast<int64_t>(peak) * imageWidth + 32767) / 98301) * 3;
}

void TPeakMeter::paintEvent(QPaintEvent*) {
  if (!images_ || images_->Count() < 2) return;
  QPainter p(this);
  const int iw = images_->Width();
  const int ih = images_->Height();
  int32_t* peaks[2] = {&leftPeak_, &rightPeak_};
  for (int row = 0; row < 2; ++row) {
    int32_t& peak = *peaks[row];
    // The clamp writes back into the stored peak.
    peak = std::clamp(peak, 0, 32767);
    const int lit = std::min(LitLength(peak, iw), iw);
    const int y = row * ih;
    p.save();
    p.setClipRect(0, y, lit, ih);
    images_->Draw(p, 0, y, 1);
    // The clip is the bar minus its lit part, so the unlit picture fills only the remainder.
    p.setClipRegion(QRegion(0, y, iw, ih).subtracted(QRegion(0, y, lit, ih)));
    images_->Draw(p, 0, y, 0);
    p.restore();
  }
}
