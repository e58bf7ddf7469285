#pragma once
// The dots window: a small borderless window that stays on top, one row per channel, a
// dot per step lit in the channel's colour when the step fires and faded on every tick of
// the main window's scope timer. A double-click toggles the cell size, a left drag moves
// the window, a right click closes it.
#include <QImage>
#include <QPoint>
#include <memory>

#include "frontend/DotsDisplay.h"
#include "ui/panels/SideWindows.h"

class TDotsWindow : public TSideWindow {
  Q_OBJECT
 public:
  explicit TDotsWindow(const TSideWindowHost& host);

  const TDotsGeometry& Geometry() const { return geometry_; }
  // The picture as the last paint left it.
  const QImage& Picture() const { return picture_; }

  void Tick() override;
  void ChannelsChanged() override;

  static std::unique_ptr<TSideWindow> Make(const TSideWindowHost& host);

 protected:
  void showEvent(QShowEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  void FitSize();
  // Paints every cell at its current intensity into the picture.
  void PaintAll();
  void PaintCell(const TGridRect& cell, int intensity, uint32_t channelColour);

  TSideWindowHost host_;
  TEngine& engine_;
  TDotsGeometry geometry_;
  QImage picture_;
  QPoint dragOrigin_;
  bool dragging_ = false;
};
