#pragma once
// The floating step wheel ("DotVolWheel"): a hidden knob that, when a press lands on a lit
// step's small lane wheel, shows over that small wheel and takes the running press over as
// its own drag. Every turn goes through UpdateLane: the edited channel, the other selected
// channels and, with Ctrl held (the line cursor), all sixteen steps move by the same delta.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>

#include "frontend/StepLaneEdit.h"

class TKnob;
class TSong;
class QWidget;

class TFloatingStepWheel : public QObject {
  Q_OBJECT
 public:
  // The knob is a child of `window`; `back` is the rows' background panel, whose
  // coordinates the small wheel rectangles are given in.
  TFloatingStepWheel(TSong& song, QWidget* window, QWidget* back);
  ~TFloatingStepWheel() override;

  TKnob* Knob() const { return knob_; }
  // Whether the line cursor is up (Ctrl held): turns then move all sixteen steps.
  void SetLineCursorQuery(std::function<bool()> query) { lineCursor_ = std::move(query); }
  bool Dragging() const { return dragging_; }
  const TLaneTarget& Target() const { return target_; }

  // A press with `button` on a small wheel (rectangle in the background's coordinates)
  // of `channel`'s row at `step`, editing `lane`.
  void Start(int channel, int step, int lane, QRect smallWheel, Qt::MouseButton button);

 signals:
  void Hint(const QString& text);
  // Wheel mode 1 for a right-button drag in wheel mode 0, and 0 again when it ends.
  void WheelModeRequested(int mode);
  void LaneEdited(const TLaneUpdate& update);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Turned();
  void Finish();

  TSong& song_;
  QWidget* window_;
  QWidget* back_;
  TKnob* knob_;
  TLaneTarget target_;
  bool dragging_ = false;
  bool temporaryMode_ = false;
  Qt::MouseButton dragButton_ = Qt::LeftButton;
  QPoint lastPressGlobal_;
  std::function<bool()> lineCursor_;
};
