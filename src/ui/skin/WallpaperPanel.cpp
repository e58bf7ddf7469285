/*
 * Tiles a picture over the panel, fills it with the black palette colour when there is no picture,
 * or leaves all painting to OnPaint when that is set. Move and resize events are re-emitted as
 * signals so owners can lay out their children again. TSmoothScrollBox re-emits resizes after
 * QScrollArea has handled them. TileImage is shared: it aligns tiles to an origin and clips them
 * to the rectangle it is given.
 */
#include "ui/skin/WallpaperPanel.h"

#include <QPaintEvent>
#include <QPainter>

TWallpaperPanel::TWallpaperPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // never erases: the wallpaper covers everything
  setAttribute(Qt::WA_StaticContents);    // tiled from the top-left: growing only adds
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
}

void TWallpaperPanel::SetWallpaper(const QImage& picture) {
  wallpaper_ = picture;
  update();
}

void TileImage(QPainter& painter, const QRect& rect, const QImage& picture, const QPoint& origin) {
  // A null picture draws nothing, which also keeps its zero width and height from being used as a
  // step.
  if (picture.isNull()) return;
  const int w = picture.width(), h = picture.height();
  // First tile at or before the rectangle's top-left corner.
  auto floorTo = [](int v, int o, int step) { return o + ((v - o) >= 0 ? (v - o) / step : -((o - v + step - 1) / step)) * step; };
  const int x0 = floorTo(rect.left(), origin.x(), w);
  const int y0 = floorTo(rect.top(), origin.y(), h);
  painter.save();
  // The clip keeps edge tiles inside rect; save and restore leave the caller's clip as it was.
  painter.setClipRect(rect, Qt::IntersectClip);
  for (int y = y0; y <= rect.bottom(); y += h)
    for (int x = x0; x <= rect.right(); x += w) painter.drawImage(x, y, picture);
  painter.restore();
}

void TWallpaperPanel::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (OnPaint) {
    OnPaint(p);
    return;
  }
  // Only the damaged rectangle is repainted; the tiles still line up because they are always
  // aligned to the panel's top-left.
  if (wallpaper_.isNull())
    p.fillRect(e->rect(), palette().window());
  else
    TileImage(p, e->rect(), wallpaper_);
}

void TWallpaperPanel::moveEvent(QMoveEvent*) { emit OnMove(); }
void TWallpaperPanel::resizeEvent(QResizeEvent*) { emit OnResize(); }

TSmoothScrollBox::TSmoothScrollBox(QWidget* parent) : QScrollArea(parent) {
  resize(185, 41);
  setFrameShape(QFrame::NoFrame);
}

void TSmoothScrollBox::resizeEvent(QResizeEvent* e) {
  // The base class runs first so the viewport has its new size before listeners react.
  QScrollArea::resizeEvent(e);
  emit OnResize();
}
