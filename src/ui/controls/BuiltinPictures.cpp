/*
 * Paints the controls' built-in pictures in code: a strip of three fader caps for each
 * orientation, and a pair of arrows on a magenta key colour. BuiltinBitmap picks a picture by
 * name. The two list functions cut it, on first call, into a function-local TImageList and return
 * that list on later calls.
 */
#include "ui/controls/BuiltinPictures.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui/controls/ImageList.h"

namespace {

// A fader cap: brushed grey with a dark grip line across the middle.
void DrawCap(QPainter& p, const QRect& r, bool horizontal, int state) {
  // The state is the frame's place in the strip: 0 normal, 1 disabled, 2 pressed. Any other value
  // draws like 0.
  const QColor top = state == 1 ? QColor(120, 120, 120) : state == 2 ? QColor(150, 170, 190) : QColor(205, 208, 212);
  const QColor bottom = state == 1 ? QColor(80, 80, 80) : state == 2 ? QColor(70, 90, 110) : QColor(96, 100, 106);
  QLinearGradient g(r.topLeft(), horizontal ? QPointF(r.right() + 1, r.top()) : QPointF(r.left(), r.bottom() + 1));
  g.setColorAt(0, top);
  g.setColorAt(0.45, top.darker(115));
  g.setColorAt(1, bottom);
  p.fillRect(r, g);
  // Light top and left edges over dark bottom and right ones make the cap look raised. The light
  // edge is fainter when disabled.
  p.fillRect(r.left(), r.top(), r.width(), 1, QColor(235, 235, 235, state == 1 ? 90 : 200));
  p.fillRect(r.left(), r.top(), 1, r.height(), QColor(235, 235, 235, state == 1 ? 90 : 200));
  p.fillRect(r.left(), r.bottom(), r.width(), 1, QColor(20, 20, 20));
  p.fillRect(r.right(), r.top(), 1, r.height(), QColor(20, 20, 20));
  const QColor grip = state == 2 ? QColor(255, 140, 40) : QColor(25, 25, 25);
  if (horizontal) {
    const int x = r.left() + r.width() / 2;
    p.fillRect(x, r.top() + 2, 1, r.height() - 4, grip);
  } else {
    const int y = r.top() + r.height() / 2;
    p.fillRect(r.left() + 2, y, r.width() - 4, 1, grip);
  }
}

// Horizontal caps are 11 x 21 and vertical ones 21 x 11, so a strip is 33 x 21 or 63 x 11, and
// frame n starts at x = n * w.
QImage KnobStrip(bool horizontal) {
  const int w = horizontal ? 11 : 21;
  const int h = horizontal ? 21 : 11;
  QImage image(w * 3, h, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  for (int state = 0; state < 3; ++state) DrawCap(p, QRect(state * w, 0, w, h), horizontal, state);
  return image;
}

QImage Arrows() {
  // Two 7 x 4 arrows on a magenta key colour.
  QImage image(14, 4, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 255));
  for (int row = 0; row < 4; ++row) {
    // Row r blackens x from 3 - r to 3 + r, giving widths 1, 3, 5 and 7, so the up arrow's point
    // is in row 0. The down arrow uses the same rows flipped and moved 7 pixels right.
    for (int x = 3 - row; x <= 3 + row; ++x) {
      image.setPixel(x, row, qRgb(0, 0, 0));           // up: the point on top
      image.setPixel(7 + x, 3 - row, qRgb(0, 0, 0));   // down: the point below
    }
  }
  return image;
}

}  // namespace

QImage BuiltinBitmap(const QString& name) {
  if (name == QLatin1String("SKnob")) return KnobStrip(false);
  if (name == QLatin1String("SKnobH")) return KnobStrip(true);
  if (name == QLatin1String("UpDownArrows")) return Arrows();
  return {};
}

const TImageList& BuiltinSliderKnob(bool horizontal) {
  static TImageList vertical, across;
  TImageList& list = horizontal ? across : vertical;
  if (list.Empty()) list.CutCount(BuiltinBitmap(horizontal ? "SKnobH" : "SKnob"), 3);
  return list;
}

const TImageList& BuiltinUpDownArrows() {
  static TImageList list;
  if (list.Empty()) {
    const QImage bitmap = BuiltinBitmap("UpDownArrows");
    // Pixel (0, 0) stays magenta because row 0 blackens only x = 3, so the key colour is the
    // transparent one.
    list.CutCount(bitmap, 2, TImageList::TopLeftColour(bitmap));
  }
  return list;
}
