#pragma once
// The step editor's keyboards ("KeybBox"): one vertical keyboard per step, showing the
// step's note and state. A drag sets the notes of the steps it crosses and switches them on
// (left button) or off with the channel's middle note (right button); with Ctrl it
// transposes the row instead. The box is taller than its view and scrolls while a drag
// goes past the view's top or bottom.
#include <QTimer>
#include <QWidget>

#include "frontend/StepLaneEdit.h"

class TEngine;
class TStyle;

class TStepKeyboards : public QWidget {
  Q_OBJECT
 public:
  TStepKeyboards(TEngine& engine, const TStyle& style, QWidget* parent = nullptr);

  void SetChannel(int channel) { channel_ = channel; update(); }
  int Channel() const { return channel_; }
  QTimer& ScrollTimer() { return scrollTimer_; }
  // Moves the box by dy within its view (the parent), never past either end.
  void ScrollBy(int dy);
  // One tick of the scroll timer: 8 pixels in the direction the drag left the view.
  void ScrollTick() { ScrollBy(8 * scrollDirection_); }

 signals:
  void HintText(const QString& text);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  void Point(QPoint at, Qt::MouseButtons held, bool wholeRow);
  void Preview(int step, int note);

  TEngine& engine_;
  TSong& song_;
  const TStyle& style_;
  int channel_ = 0;
  QTimer scrollTimer_;
  int scrollDirection_ = 0;
  bool captured_ = false;
  int lastNote_ = -1;
  int lastStep_ = -1;
};
