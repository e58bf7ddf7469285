#pragma once
// TWallpaperPanel: a panel that tiles a wallpaper picture over itself (the skinned caption,
// menu bar, remote panel, hint bar and channel area are all made of it).
// TSmoothScrollBox: a scroll box that reports every size change.
#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <functional>

class TWallpaperPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TWallpaperPanel(QWidget* parent = nullptr);

  const QImage& Wallpaper() const { return wallpaper_; }
  void SetWallpaper(const QImage& picture);
  // Qt paints through a back buffer already; the flag is kept for the controls that ask.
  bool NoFlicker() const { return noFlicker_; }
  void SetNoFlicker(bool on) { noFlicker_ = on; }
  // Replaces the wallpaper painting when set.
  std::function<void(QPainter&)> OnPaint;

 signals:
  void OnMove();
  void OnResize();

 protected:
  void paintEvent(QPaintEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QImage wallpaper_;
  bool noFlicker_ = false;
};

// Tiles picture over rect of a painter, starting at origin.
void TileImage(QPainter& painter, const QRect& rect, const QImage& picture, const QPoint& origin = {0, 0});

class TSmoothScrollBox : public QScrollArea {
  Q_OBJECT
 public:
  explicit TSmoothScrollBox(QWidget* parent = nullptr);

 signals:
  void OnResize();

 protected:
  void resizeEvent(QResizeEvent*) override;
};
