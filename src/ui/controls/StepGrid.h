#pragma once
// TStepGrid: one channel's sixteen steps of the edited pattern. A left press (or either
// button with "use both mouse buttons") switches steps and a drag paints a run of them;
// the position LEDs show the playing step; in wheel mode 1 or 2 each lit step shows two
// small lane wheels, and a press on one asks for the floating lane wheel.
// Edits go straight to the song (TSong::SetStep: a relaxed atomic store of the step
// mask, no lock), which also marks the loop modified.
#include <QWidget>
#include <cstdint>

class TImageList;
class TSong;

class TStepGrid : public QWidget {
  Q_OBJECT
 public:
  TStepGrid(TSong& song, int channel, QWidget* parent = nullptr);

  int Channel() const { return channel_; }
  void SetChannel(int channel);  // the rows renumber after a channel list change

  // Cell pictures (4: off, on, then the second pair), LEDs (unlit, lit) and small wheel
  // frames; the style keeps the lists, so a restyle only needs a repaint.
  void SetPictures(const TImageList* cells, const TImageList* leds, const TImageList* wheels);

  // Height 27 (cells only) or 46 (cells and LEDs); cellsTop 19 puts the LEDs above.
  void SetGeometryRows(int height, int cellsTop, int ledTop);
  int CellsTop() const { return cellsTop_; }
  int LedTop() const { return ledTop_; }
  bool ShowsLeds() const;

  bool UseBothButtons() const { return useBothButtons_; }
  void SetUseBothButtons(bool on) { useBothButtons_ = on; }

  // The playing step (-1 none). LEDs light only while the edited pattern is one of the
  // playing patterns; only the LEDs that change are repainted.
  void SetLedPosition(int step, bool patternPlaying);
  int LedPosition() const { return ledPosition_; }
  // The playing patterns changed: the lit LED goes dark or lights again.
  void SetPatternPlaying(bool playing);
  bool LedLit(int step) const { return patternPlaying_ && step == ledPosition_; }

  QRect CellRect(int step) const;
  QRect LedRect(int step) const;
  // Repaints steps first..last (cells and their wheels).
  void RepaintSteps(int first, int last);

  // A left press and release at a point, as a file drop on the steps does.
  void ClickAt(QPoint point);

 signals:
  // The user switched a step.
  void StepEdited(int step);
  // A press on a lit step's small wheel asks for the floating lane wheel over it.
  // wheelRect is the small wheel in this control's coordinates.
  void LaneWheelPressed(int step, int lane, QRect wheelRect, Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void Press(Qt::MouseButton button, QPoint at, Qt::MouseButtons held);
  void Paint(QPoint at, Qt::MouseButtons held);
  void DrawCell(QPainter& p, int step, uint16_t mask, int wheelMode) const;

  TSong& song_;
  int channel_;
  const TImageList* cells_ = nullptr;
  const TImageList* leds_ = nullptr;
  const TImageList* wheels_ = nullptr;
  int cellsTop_ = 0;
  int ledTop_ = 27;
  bool useBothButtons_ = true;
  bool dragging_ = false;
  int paintValue_ = 2;  // 2 until the first step of a one-button drag decides
  int ledPosition_ = -1;
  bool patternPlaying_ = false;
};
