#pragma once
// TToolCaption: the small caption of a frameless tool window, drawn like the main window's
// caption bar: the window's title on a dark bar and a close box. Dragging the bar moves the
// window; the title follows the window's title.
#include "ui/skin/WallpaperPanel.h"

class QLabel;
class TImageList;
class TWindowCommandButton;

class TToolCaption : public TWallpaperPanel {
  Q_OBJECT
 public:
  static constexpr int kHeight = 16;
  // Spans the top of its window; call again after the window's width changes.
  explicit TToolCaption(QWidget* window);
  ~TToolCaption() override;

  QLabel* Label() const { return label_; }
  TWindowCommandButton* CloseButton() const { return close_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Paint(QPainter& p);
  void Layout();

  QLabel* label_;
  TWindowCommandButton* close_;
  TImageList* closePictures_;
  QPoint grab_;  // the pointer's offset from the window's corner while dragging
  bool dragging_ = false;
};
