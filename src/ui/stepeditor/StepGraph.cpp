/*
 * Paints and edits one lane of one channel's steps in the song's edited pattern, one 16-pixel
 * column per step. Reading maps a value to a bar top with GraphBarTop; writing maps a y back to a
 * value with GraphValueAt and stores it through UpdateLane as the graph editor. A press starts the
 * capture, moves drag while a left or right button is held, and the capture ends once neither is
 * held. Right drags use the anchor set at the right press and fill every step between it and the
 * pointer through GraphLine.
 */
#include "ui/stepeditor/StepGraph.h"

#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <QPainter>

#include "base/Colour.h"
#include "frontend/StepLaneEdit.h"
#include "ui/controls/UiHelpers.h"

namespace {
constexpr uint32_t kEmptyEven = 1709333;
constexpr uint32_t kEmptyOdd = 3485744;
constexpr uint32_t kGuide = 4208696;

// Alternating one-pixel rows in two colours, aligned to the control's top.
void FillStriped(QPainter& p, int x, int top, int width, int bottom, uint32_t even, uint32_t odd) {
  // Parity comes from the widget's y, so stripes line up across all columns and between the bar
  // and the empty area.
  for (int y = top; y < bottom; ++y) p.fillRect(x, y, width, 1, ToQColor(y % 2 == 0 ? even : odd));
}
}  // namespace

TStepGraph::TStepGraph(TSong& song, QWidget* parent) : QWidget(parent), song_(song) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // colours_ holds four entries, filled from the first four lanes of the table until the style
  // sets its own.
  for (size_t i = 0; i < colours_.size(); ++i) colours_[i] = kLaneTable[i].colour;
}

void TStepGraph::SetLane(int lane) {
  lane_ = std::clamp(lane, 0, kGraphLaneCount - 1);
  update();
}

uint32_t TStepGraph::LaneColour() const {
  // Lanes 0..3 take the style's colours; the other lanes always use the table's.
  return lane_ < 4 ? colours_[static_cast<size_t>(lane_)] : kLaneTable[static_cast<size_t>(lane_)].colour;
}

void TStepGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // An invalid channel leaves the graph plain black.
  if (channel_ < 0 || channel_ >= song_.ChannelCount()) return;
  const TLaneInfo& info = kLaneTable[static_cast<size_t>(lane_)];
  const int pattern = song_.EditedPattern();
  for (int s = 0; s < kStepsPerPattern; ++s) {
    // Step 3, for example, fills x 49..62.
    const int x = 16 * s + 1;
    const int w = 14;  // 16s + 1 .. 16s + 14, between the 2-pixel separators
    const int value = song_.GetLane(channel_, pattern, static_cast<TLane>(lane_), s);
    // Values past the top clamp to 0, so the bar never starts above the widget.
    const int b = std::max(0, GraphBarTop(value, info.maxValue));
    // Centred lanes get brighter the further the bar top is from row 75 (b = 0 gives 100, b = 75
    // gives 0). Other lanes get brighter as the bar rises, from 100 at b = 0 to 0 at the bottom.
    const int brightness = info.centred ? std::abs(b - 75) * 100 / 75 : 100 - b * 100 / kGraphHeight;
    const uint32_t bar = ColourBrightness(LaneColour(), brightness);
    const uint32_t bar2 = ColourBrightness(bar, 30);
    int barTop = b, barBottom = kGraphHeight;
    // A centred bar runs between row 75 and the value, above or below that row.
    if (info.centred) {
      barTop = std::min(b, 75);
      barBottom = std::max(b, 75);
    }
    FillStriped(p, x, 0, w, barTop, kEmptyEven, kEmptyOdd);
    FillStriped(p, x, barBottom, w, kGraphHeight, kEmptyEven, kEmptyOdd);
    // Guide lines at each quarter of the height, drawn only where no bar covers them.
    for (int i = 1; i <= 3; ++i) {
      const int gy = i * kGraphHeight / 4;
      if (gy < barTop || gy >= barBottom) p.fillRect(x, gy, w, 1, ToQColor(kGuide));
    }
    // At least one row is filled, so a bar with zero height still shows.
    FillStriped(p, x, barTop, w, std::max(barBottom, barTop + 1), bar, bar2);
  }
}

void TStepGraph::DrawPoint(int x, int y, bool wholeRow) {
  if (x < 0 || x >= width() || channel_ < 0 || channel_ >= song_.ChannelCount()) return;
  const TLane lane = static_cast<TLane>(lane_);
  const int value = GraphValueAt(y, kLaneTable[static_cast<size_t>(lane)].maxValue);
  // wholeRow comes from Ctrl; the step is x / 16, so a column's pixels all edit the same step.
  UpdateLane(song_, {channel_, x / 16, lane, wholeRow}, value, TLaneSender::GraphEditor);
  emit HintText(QString::fromStdString(LaneReadout(lane, value)));
  update();
}

void TStepGraph::Drag(QPoint at, Qt::MouseButtons held, bool wholeRow) {
  if (!held.testFlag(Qt::RightButton)) {
    DrawPoint(at.x(), at.y(), wholeRow);
    return;
  }
  // Negative x maps to -1, because -5 / 16 would truncate to step 0.
  const int step = at.x() < 0 ? -1 : at.x() / 16;
  // Points outside the pattern are skipped; 16 * step is passed as x, so DrawPoint computes the
  // same step back.
  for (const TGraphPoint& point : GraphLine(anchorStep_, anchorY_, step, at.y()))
    if (point.step >= 0 && point.step < kStepsPerPattern) DrawPoint(16 * point.step, point.y, wholeRow);
}

void TStepGraph::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  captured_ = true;
  const QPoint at = e->position().toPoint();
  const bool wholeRow = e->modifiers().testFlag(Qt::ControlModifier);
  if (e->button() == Qt::RightButton) {
    // A right press writes the value under the pointer and then anchors the line there.
    DrawPoint(at.x(), at.y(), wholeRow);
    anchorStep_ = at.x() / 16;
    anchorY_ = at.y();
    unsetCursor();
  }
  // A left press draws at once; a right press alone only draws the line from the anchor to that
  // same point.
  Drag(at, e->buttons(), wholeRow);
}

void TStepGraph::mouseMoveEvent(QMouseEvent* e) {
  if (captured_ && (e->buttons() & (Qt::LeftButton | Qt::RightButton)))
    Drag(e->position().toPoint(), e->buttons(), e->modifiers().testFlag(Qt::ControlModifier));
}

void TStepGraph::mouseReleaseEvent(QMouseEvent* e) {
  // buttons() no longer holds the released button, so the capture ends only when neither button is
  // still down.
  if (!(e->buttons() & (Qt::LeftButton | Qt::RightButton))) captured_ = false;
}
