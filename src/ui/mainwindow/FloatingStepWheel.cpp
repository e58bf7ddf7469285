/*
 * Shows a floating knob over a step cell, so that a press on a small step wheel goes on as a drag
 * of a larger knob. Start places and sets up the knob for the lane, grabs the mouse and replays
 * the press that began the drag. Turned writes each new value into the song through UpdateLane and
 * emits it. Releasing the drag button queues Finish, which hides the knob and, if Start switched
 * the wheel mode, asks for mode 0 again. The application-wide event filter records every widget
 * press position for that replay.
 */
#include "ui/mainwindow/FloatingStepWheel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>

#include "model/SongModel.h"
#include "ui/controls/Knob.h"

TFloatingStepWheel::TFloatingStepWheel(TSong& song, QWidget* window, QWidget* back)
    : QObject(window), song_(song), window_(window), back_(back), knob_(new TKnob(window)) {
  knob_->setObjectName("DotVolWheel");
  knob_->SetBorder(false);
  knob_->resize(23, 23);
  knob_->SetMax(127);
  knob_->SetValue(100);
  knob_->SetMoveSpeed(32);
  knob_->hide();
  knob_->installEventFilter(this);
  connect(knob_, &TKnob::OnChange, this, &TFloatingStepWheel::Turned);
  // The press that reaches a step row carries its position only to that row; the wheel
  // needs it to continue the same drag without a jump.
  qApp->installEventFilter(this);
}

// The filter was installed on the application, so it must be removed there before this object
// goes.
TFloatingStepWheel::~TFloatingStepWheel() { qApp->removeEventFilter(this); }

void TFloatingStepWheel::Start(int channel, int step, int lane, QRect smallWheel, Qt::MouseButton button) {
  // An out-of-range channel or lane is ignored; the step is not checked here.
  if (channel < 0 || channel >= song_.ChannelCount() || lane < LanePan || lane > LaneMix) return;
  // Mode 0 is switched to 1 only for this drag, and Finish asks for 0 again.
  temporaryMode_ = song_.WheelMode() == 0;
  if (temporaryMode_) emit WheelModeRequested(1);
  target_ = {channel, step, static_cast<TLane>(lane), false};
  dragButton_ = button;
  knob_->SetMouseButton(temporaryMode_ ? Qt::RightButton : Qt::LeftButton);

  const int laneRow = lane == LaneVolume || lane == LaneMix ? 1 : 0;
  // Example: a wheel for step 3 at (100, 40) in the volume lane (laneRow 1) gives a corner of
  // (100-1-48, 40-13) = (51, 27).
  const QPoint cell(smallWheel.left() - 1 - step * 16, smallWheel.top() - laneRow * 13);  // the row's cells corner
  const TWheelPlacement at = FloatingWheelPlace(cell.x(), cell.y(), 0, step, laneRow);
  // The knob is a child of window_, so the position in back_ is mapped through global coordinates.
  knob_->move(window_->mapFromGlobal(back_->mapToGlobal(QPoint(at.left, at.top))));

  // Another widget's grab would keep receiving the drag, so it is released before the knob grabs
  // the mouse.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const int maxValue = kLaneTable[static_cast<size_t>(lane)].maxValue;
  knob_->SetMax(maxValue);
  // Move speed is a quarter of the range: a maximum of 127 gives 31.
  knob_->SetMoveSpeed(maxValue / 4);
  knob_->SetValue(song_.GetLane(channel, song_.EditedPattern(), target_.lane, step));
  emit Hint(QString::fromStdString(LaneReadout(lane, knob_->Value())));
  knob_->raise();
  knob_->show();
  dragging_ = true;
  knob_->grabMouse();
  // The running press continues as the knob's own drag.
  const QPoint local = knob_->mapFromGlobal(lastPressGlobal_);
  QMouseEvent press(QEvent::MouseButtonPress, local, knob_->mapToGlobal(local), button, button,
                    QGuiApplication::keyboardModifiers());
  QCoreApplication::sendEvent(knob_, &press);
}

void TFloatingStepWheel::Turned() {
  // The whole row is edited only when a lineCursor callback is set and it returns true.
  target_.wholeRow = lineCursor_ && lineCursor_();
  emit Hint(QString::fromStdString(LaneReadout(target_.lane, knob_->Value())));
  const TLaneUpdate update = UpdateLane(song_, target_, knob_->Value(), TLaneSender::Wheel);
  emit LaneEdited(update);
}

void TFloatingStepWheel::Finish() {
  dragging_ = false;
  knob_->releaseMouse();
  knob_->hide();
  if (temporaryMode_) {
    temporaryMode_ = false;
    emit WheelModeRequested(0);
  }
}

bool TFloatingStepWheel::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType())
    lastPressGlobal_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
  if (watched == knob_ && dragging_ && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == dragButton_) {
    // Queued so that the knob finishes handling the release before it is ungrabbed and hidden.
    QMetaObject::invokeMethod(this, &TFloatingStepWheel::Finish, Qt::QueuedConnection);
  }
  // Never consumes an event; it only watches them.
  return false;
}
