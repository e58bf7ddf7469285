/*
 * Computes step-row geometry and mouse rules with plain integer arithmetic: which step, wheel lane
 * and frame a pixel or value maps to, what a press and a drag paint, the pattern pad's digit, and
 * the vertical layout of open and zipped channel rows. LayoutRows walks the channels in order with
 * a running y, plus a running x for zipped buttons that share a line. RowsBottom reads that layout
 * back to find how far down the rows reach.
 */
#include "frontend/StepRowGeometry.h"

#include <algorithm>

#include "model/SongModel.h"

int StepAtX(int x) {
  if (x < 0) return -1;  // x div 16 rounds down, so every negative x lies left of step 0
  const int step = x / kStepCellWidth;
  return step < kStepsPerPattern ? step : -1;
}

TWheelLanes WheelLanesOf(int wheelMode) {
  // Any mode other than 2, including 0, yields pan over volume.
  if (wheelMode == 2) return {LanePitch, LaneMix};
  return {LanePan, LaneVolume};
}

int SmallWheelFrame(int lane, int value, int frameCount) {
  if (frameCount <= 1 || lane < 0 || lane >= kLaneCount) return 0;
  const int maxValue = kLaneTable[static_cast<size_t>(lane)].maxValue;
  const int last = frameCount - 1;
  // Rounds to the nearest frame: lane max 127 with 32 frames and value 64 give (31 * 64 + 63) /
  // 127 = 16.
  const int frame = (last * std::clamp(value, 0, maxValue) + maxValue / 2) / maxValue;
  return std::clamp(frame, 0, last);
}

TStepPressAction StepPressAction(int wheelMode, bool useBothButtons, bool rightButton) {
  // Only wheel mode 0 paints, and there the right button paints only when both buttons are in use;
  // every other press starts a wheel.
  if (wheelMode == 0 && (useBothButtons || !rightButton)) return TStepPressAction::PaintSteps;
  return TStepPressAction::LaneWheel;
}

TWheelHit WheelHitAt(int x, int y, int cellsTop, uint16_t stepMask, int wheelMode) {
  TWheelHit result;
  // The lane row truncates toward zero, so a press just above the cells still counts as row 0.
  const int laneRow = (y - cellsTop) / kWheelLaneRowHeight;
  if (laneRow != 0 && laneRow != 1) return result;
  const int step = StepAtX(x);
  // stepMask holds step s in bit s, so a wheel starts only on a step that is on.
  if (step < 0 || !((stepMask >> step) & 1)) return result;
  const TWheelLanes lanes = WheelLanesOf(wheelMode);
  result.hit = true;
  result.step = step;
  result.laneRow = laneRow;
  result.lane = laneRow == 0 ? lanes.upper : lanes.lower;
  return result;
}

int DragPaintValue(bool useBothButtons, bool leftHeld, bool rightHeld, bool stepOn, int& paintValue) {
  if (useBothButtons) {
    if (leftHeld) return 1;
    if (rightHeld) return 0;
    return -1;
  }
  if (!leftHeld) return -1;
  // In one-button mode the first step met fixes the value for the whole drag: an on step turns the
  // drag to 0 and an off step to 1, and every later step gets that value.
  if (paintValue == 2) paintValue = stepOn ? 0 : 1;
  return paintValue;
}

int PatternPadValueAt(int x, int y, int width, int height) {
  const int column = width > 0 ? std::clamp(x * 3 / width, 0, 2) : 0;
  const int row = height > 0 ? std::clamp(y * 3 / height, 0, 2) : 0;
  // Column and row each run 0..2, so the bottom-right cell gives 2 - 6 + 7 = 3; a zero width or
  // height yields column or row 0.
  return column - 3 * row + 7;
}

std::vector<TRowPlacement> LayoutRows(const TRowLayoutInput& in) {
  const int count = static_cast<int>(in.zipped.size());
  // The row that keeps its LEDs when the others hide them: the last open row, or the
  // first one when the LEDs sit above the cells.
  int ledRow = -1;
  for (int c = 0; c < count; ++c) {
    if (in.zipped[static_cast<size_t>(c)]) continue;
    ledRow = c;
    if (in.ledsAbove) break;
  }
  std::vector<TRowPlacement> rows(static_cast<size_t>(count));
  int y = kFirstRowTop;
  int x = 0;  // where the next zipped button goes on the current line
  const auto& off = in.offsets;
  for (int c = 0; c < count; ++c) {
    TRowPlacement& row = rows[static_cast<size_t>(c)];
    row.zipped = in.zipped[static_cast<size_t>(c)];
    // An open row that follows zipped buttons first closes their line, moving y below it.
    if (!row.zipped && x > 0) {
      y += in.zippedHeight + kRowGap;
      x = 0;
    }
    row.at[RowSteps] = {off[RowSteps].x, y + off[RowSteps].y};
    row.cellsTop = 0;
    row.ledTop = in.ledsAbove ? 0 : kStepCellsHeight;
    int controlsY = y;
    if (row.zipped) {
      row.stepsHeight = in.zippedHeight;
    } else if (in.hideLeds && c != ledRow) {
      row.stepsHeight = kStepCellsHeight;
    } else {
      row.stepsHeight = kStepRowWithLedsHeight;
      if (in.ledsAbove) {
        // With LEDs above, the cells and the row's controls sit one LED row lower.
        row.cellsTop = kStepLedRowHeight;
        controlsY = y + kStepLedRowHeight;
      }
    }
    for (TRowControl control : {RowKnob, RowMute, RowSelect})
      row.at[control] = {off[control].x, controlsY + off[control].y};
    row.at[RowName] = {off[RowName].x + x, controlsY + off[RowName].y};
    if (row.zipped) {
      // Wraps when a further zipped button would not fit: areaWidth 300, name offset 10, width 60
      // and x 200 give 200 + 10 + 120 + 14 = 344 > 300, so the next button starts a new line.
      if (in.areaWidth < x + off[RowName].x + 2 * in.zippedWidth + 14) {
        x = 0;
        y += in.zippedHeight + kRowGap;
      } else {
        x += in.zippedWidth + 7;
      }
    } else {
      // The next row starts kRowGap below this row's steps, whose height already includes any LED
      // row.
      y = row.at[RowSteps].y + row.stepsHeight + kRowGap;
    }
  }
  return rows;
}

int RowsBottom(const std::vector<TRowPlacement>& rows, int zippedHeight) {
  int bottom = 0;
  for (const TRowPlacement& row : rows) {
    // Zipped rows end at their name button plus the zipped height, because their step row is
    // hidden.
    const int b = row.zipped ? row.at[RowName].y + zippedHeight : row.at[RowSteps].y + row.stepsHeight;
    bottom = std::max(bottom, b);
  }
  return bottom;
}
