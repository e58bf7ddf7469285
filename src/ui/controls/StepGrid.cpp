/*
 * Draws one channel's step cells, an optional LED row and per-step lane wheels from the song's
 * edited pattern, and turns presses into step edits or wheel requests. Presses classified as step
 * painting start a drag in which Paint decides, cell by cell, whether to write the song and emit
 * StepEdited. Other presses hit-test the small wheels and emit LaneWheelPressed with the wheel's
 * rectangle. Repaints are limited to the cells or LEDs whose state changed.
 */
#include "ui/controls/StepGrid.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "frontend/StepRowGeometry.h"
#include "model/SongModel.h"
#include "ui/controls/ImageList.h"

TStepGrid::TStepGrid(TSong& song, int channel, QWidget* parent) : QWidget(parent), song_(song), channel_(channel) {
  // Opaque because paintEvent fills the exposed area black before drawing.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(kStepRowWidth, kStepRowWithLedsHeight);
}

void TStepGrid::SetChannel(int channel) {
  if (channel == channel_) return;
  channel_ = channel;
  // Cancels any drag so it cannot go on painting the new channel's steps.
  dragging_ = false;
  update();
}

void TStepGrid::SetPictures(const TImageList* cells, const TImageList* leds, const TImageList* wheels) {
  cells_ = cells;
  leds_ = leds;
  wheels_ = wheels;
  update();
}

void TStepGrid::SetGeometryRows(int height, int cellsTop, int ledTop) {
  if (height == this->height() && cellsTop == cellsTop_ && ledTop == ledTop_) return;
  cellsTop_ = cellsTop;
  ledTop_ = ledTop;
  resize(kStepRowWidth, height);
  update();
}

// LEDs show only at exactly the with-LEDs height, so SetGeometryRows decides their visibility.
bool TStepGrid::ShowsLeds() const { return height() == kStepRowWithLedsHeight; }

QRect TStepGrid::CellRect(int step) const {
  return QRect(StepCellLeft(step), cellsTop_, kStepCellWidth, kStepCellsHeight);
}

QRect TStepGrid::LedRect(int step) const {
  return QRect(StepCellLeft(step), ledTop_, kStepCellWidth, kStepLedRowHeight);
}

void TStepGrid::RepaintSteps(int first, int last) {
  if (first > last) return;
  // Invalidates the rectangle spanning the first and last cells; first > last does nothing.
  update(CellRect(first).united(CellRect(last)));
}

void TStepGrid::SetLedPosition(int step, bool patternPlaying) {
  const int previous = ledPosition_;
  const bool wasPlaying = patternPlaying_;
  ledPosition_ = step;
  patternPlaying_ = patternPlaying;
  // The state is stored even while the LEDs are hidden, so they are right once shown.
  if (!ShowsLeds()) return;
  // A lit LED moving from 3 to 4 repaints both; the old LED repaints only if it could have been
  // lit.
  if (wasPlaying && previous >= 0 && previous != step) update(LedRect(previous));
  if (step >= 0 && (patternPlaying || wasPlaying)) update(LedRect(step));
}

void TStepGrid::SetPatternPlaying(bool playing) {
  if (playing == patternPlaying_) return;
  patternPlaying_ = playing;
  if (ShowsLeds() && ledPosition_ >= 0) update(LedRect(ledPosition_));
}

void TStepGrid::DrawCell(QPainter& p, int step, uint16_t mask, int wheelMode) const {
  const bool on = (mask >> step) & 1;
  const int x = StepCellLeft(step);
  const int y = cellsTop_;
  const int picture = StepCellPicture(on, step);
  // Off steps, wheel mode 0 or a missing wheel list draw just the plain cell picture.
  if (wheelMode == 0 || !on || !wheels_ || wheels_->Empty()) {
    if (cells_) cells_->Draw(p, x, y, picture);
    return;
  }
  const int pattern = song_.EditedPattern();
  const TChannel& channel = song_.Channel(channel_);
  const TWheelLanes lanes = WheelLanesOf(wheelMode);
  const int frames = wheels_->Count();
  const int upper = SmallWheelFrame(lanes.upper, channel.Lane(pattern, static_cast<TLane>(lanes.upper), step), frames);
  const int lower = SmallWheelFrame(lanes.lower, channel.Lane(pattern, static_cast<TLane>(lanes.lower), step), frames);
  // The wheels go down first so the cell picture can be laid over them.
  wheels_->Draw(p, x + kSmallWheelLeft, y, upper);
  wheels_->Draw(p, x + kSmallWheelLeft, y + kLowerWheelTop, lower);
  // The cell's picture frames the wheels.
  p.save();
  const QRegion cell(x, y, kStepCellWidth, kStepCellsHeight);
  // Clips out the strip from kSmallWheelLeft to the cell's right edge, one pixel taller than the
  // cell, so only the frame part of the picture covers the wheels.
  p.setClipRegion(cell.subtracted(QRegion(x + kSmallWheelLeft, y, kStepCellWidth - kSmallWheelLeft, kStepCellsHeight + 1)),
                  Qt::IntersectClip);
  if (cells_) cells_->Draw(p, x, y, picture);
  p.restore();
}

void TStepGrid::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.fillRect(e->rect(), Qt::black);
  // An out-of-range channel leaves the area black.
  if (channel_ < 0 || channel_ >= song_.ChannelCount()) return;
  const uint16_t mask = song_.Channel(channel_).StepMask(song_.EditedPattern());
  const int wheelMode = song_.WheelMode();
  for (int n = kStepsPerPattern - 1; n >= 0; --n)
    if (e->rect().intersects(CellRect(n))) DrawCell(p, n, mask, wheelMode);
  if (!ShowsLeds() || !leds_) return;
  for (int n = kStepsPerPattern - 1; n >= 0; --n)
    if (e->rect().intersects(LedRect(n))) leds_->Draw(p, StepCellLeft(n), ledTop_, LedLit(n) ? 1 : 0);
}

void TStepGrid::Press(Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
  if (channel_ < 0 || channel_ >= song_.ChannelCount()) return;
  const int wheelMode = song_.WheelMode();
  if (StepPressAction(wheelMode, useBothButtons_, button == Qt::RightButton) == TStepPressAction::PaintSteps) {
    song_.SelectExclusive(channel_);
    dragging_ = true;
    paintValue_ = 2;
    // The pressed step is painted at once, not only on the first move.
    Paint(at, held);
    return;
  }
  // A wheel press keeps an existing multi-selection and selects this channel alone only when it is
  // unselected.
  if (!song_.Channel(channel_).selected) song_.SelectExclusive(channel_);
  const uint16_t mask = song_.Channel(channel_).StepMask(song_.EditedPattern());
  const TWheelHit hit = WheelHitAt(at.x(), at.y(), cellsTop_, mask, wheelMode);
  if (!hit.hit) return;
  // laneRow 0 or 1 picks the upper or lower wheel, kLowerWheelTop apart.
  const QRect wheel(StepCellLeft(hit.step) + kSmallWheelLeft, cellsTop_ + hit.laneRow * kLowerWheelTop, kSmallWheelSize,
                    kSmallWheelSize);
  emit LaneWheelPressed(hit.step, hit.lane, wheel, button);
}

void TStepGrid::Paint(QPoint at, Qt::MouseButtons held) {
  const int step = StepAtX(at.x());
  if (step < 0) return;
  const int pattern = song_.EditedPattern();
  const bool on = song_.GetStep(channel_, pattern, step) == 1;
  const int value =
      DragPaintValue(useBothButtons_, held.testFlag(Qt::LeftButton), held.testFlag(Qt::RightButton), on, paintValue_);
  // Nothing is written or emitted when the value is negative or the step's on-state already
  // matches, so a drag lingering on one cell edits it only once.
  if (value < 0 || (value == 1) == on) return;
  song_.SetStep(channel_, pattern, step, value);
  update(CellRect(step));
  emit StepEdited(step);
}

void TStepGrid::mousePressEvent(QMouseEvent* e) { Press(e->button(), e->position().toPoint(), e->buttons()); }

void TStepGrid::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) Paint(e->position().toPoint(), e->buttons());
}

// The release of any button ends the drag.
void TStepGrid::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TStepGrid::ClickAt(QPoint point) {
  Press(Qt::LeftButton, point, Qt::LeftButton);
  // No release event follows this synthetic click, so the drag is ended here.
  dragging_ = false;
}
