#pragma once
// The step editor's graph ("DrawBox"): sixteen bars of one lane of a channel's steps in the
// edited pattern. A left drag draws values; a right drag draws a straight line from where
// the right button went down to the pointer, redrawn as the pointer moves on.
#include <QWidget>

#include "model/SongModel.h"

class TStepGraph : public QWidget {
  Q_OBJECT
 public:
  TStepGraph(TSong& song, QWidget* parent = nullptr);

  void SetChannel(int channel) { channel_ = channel; update(); }
  int Channel() const { return channel_; }
  void SetLane(int lane);  // 0..5
  int Lane() const { return lane_; }
  // The lane colours of the style (pan, volume, pitch, mix; resonance and cutoff keep theirs).
  void SetColours(const std::array<uint32_t, 4>& colours) { colours_ = colours; update(); }

 signals:
  void HintText(const QString& text);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void DrawPoint(int x, int y, bool wholeRow);
  void Drag(QPoint at, Qt::MouseButtons held, bool wholeRow);
  uint32_t LaneColour() const;

  TSong& song_;
  int channel_ = 0;
  int lane_ = 0;
  std::array<uint32_t, 4> colours_{};
  bool captured_ = false;
  int anchorStep_ = 0;
  int anchorY_ = 0;
};
