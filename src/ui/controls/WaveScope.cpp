/*
 * Draws a TSampleData as an oscilloscope. It paints a background picture or a grid in the set
 * colours, then one point per pixel column, taken from the frame that FrameIndex picks, in line,
 * dot or bar style. Mouse presses are passed on through OnMouseDown.
 */
#include "ui/controls/WaveScope.h"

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

TWaveScope::TWaveScope(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, 41);
}

int64_t TWaveScope::FrameIndex(int x, int width, int64_t frames) {
  // Dividing by width + 1 keeps x = width, which the line style reads, below frames: 100 columns
  // over 1000 frames give index 990 there.
  return static_cast<int64_t>(x) * frames / (static_cast<int64_t>(width) + 1);
}

void TWaveScope::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const int w = width();
  const int h = height() / 2;
  if (backImages_ && !backImages_->Empty()) {
    backImages_->Draw(p, 0, 0, 0);
  } else {
    p.fillRect(e->rect(), ToQColor(backColor_));
    const QColor grid = ToQColor((backColor_ + 1052688u) & 0x00FFFFFFu);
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
    const int v = sample_->data[static_cast<size_t>(2 * i)] + sample_->data[static_cast<size_t>(2 * i + 1)];
    // The sum of the frame's two entries is scaled so that 65536 spans the half height; h = 20 and
    // a sum of -32768 give -10, ten rows below the centre.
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
        const int e2 = d >= 0 ? d + 1 : d - 1;
        // From the centre row toward h - e, the end row itself not drawn.
        if (e2 > 0)
          p.fillRect(x, h - e2 + 1, 1, e2, line);
        else
          p.fillRect(x, h, 1, -e2, line);
      }
      break;
    // Any style other than dots or bars draws lines.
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

void TWaveScope::mousePressEvent(QMouseEvent* e) { emit OnMouseDown(e->button()); }
