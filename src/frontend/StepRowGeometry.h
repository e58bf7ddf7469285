#pragma once
// Geometry and mouse rules of the channel rows in the main window: where each row's
// controls go, which step or wheel a press hits, which picture a cell or a small wheel
// shows, and the pattern pad's keypad. Plain functions, so the rules are tested without Qt.
#include <array>
#include <cstdint>
#include <vector>

// The step row: 16 cells of 16 pixels, 27 high, and an optional 19-pixel LED row.
constexpr int kStepCellWidth = 16;
constexpr int kStepRowWidth = 16 * kStepCellWidth;
constexpr int kStepCellsHeight = 27;
constexpr int kStepLedRowHeight = 19;
constexpr int kStepRowWithLedsHeight = kStepCellsHeight + kStepLedRowHeight;
// Small lane wheels inside a lit cell: 14 x 14 at x + 1, the lower one 13 pixels down.
constexpr int kSmallWheelSize = 14;
constexpr int kSmallWheelLeft = 1;
constexpr int kLowerWheelTop = 13;
constexpr int kWheelLaneRowHeight = 14;  // a press's lane row is its height in these
constexpr int kFirstRowTop = 20;
constexpr int kRowGap = 3;

// The step under x, or -1 outside the sixteen cells.
int StepAtX(int x);
// Left edge of a step's cell.
inline int StepCellLeft(int step) { return step * kStepCellWidth; }
// The cell picture: off/on, with steps 4-7 and 12-15 in the second pair.
inline int StepCellPicture(bool on, int step) { return (on ? 1 : 0) + 2 * ((step / 4) % 2); }

// Wheel mode 1 shows pan over volume, 2 pitch over mix.
struct TWheelLanes {
  int upper = 0;
  int lower = 1;
};
TWheelLanes WheelLanesOf(int wheelMode);
// The frame of a small wheel showing lane value `value` out of frameCount frames.
int SmallWheelFrame(int lane, int value, int frameCount);

// What a press on a step row starts.
enum class TStepPressAction { PaintSteps, LaneWheel };
TStepPressAction StepPressAction(int wheelMode, bool useBothButtons, bool rightButton);

// A press that starts a lane wheel: which step and which lane, or none (lane row outside
// the two wheels, a step outside the row, or a step that is off).
struct TWheelHit {
  bool hit = false;
  int step = 0;
  int laneRow = 0;  // 0 upper, 1 lower
  int lane = 0;     // the lane edited: pan, volume, or pitch, mix in wheel mode 2
};
TWheelHit WheelHitAt(int x, int y, int cellsTop, uint16_t stepMask, int wheelMode);

// The value a drag writes to the step under the pointer: 1, 0, or -1 for nothing.
// paintValue is 2 until the drag decides it from the first step it meets (one-button mode).
int DragPaintValue(bool useBothButtons, bool leftHeld, bool rightHeld, bool stepOn, int& paintValue);

// The pattern pad: a 3 x 3 keypad with 7 8 9 on top and 1 2 3 at the bottom.
int PatternPadValueAt(int x, int y, int width, int height);

// Row layout.
struct TLayoutPoint {
  int x = 0;
  int y = 0;
};
// Offsets within a row of the volume knob, mute, name, select buttons and the step row.
enum TRowControl { RowKnob, RowMute, RowName, RowSelect, RowSteps, kRowControlCount };

struct TRowLayoutInput {
  std::vector<bool> zipped;  // one per channel
  std::array<TLayoutPoint, kRowControlCount> offsets{};
  bool ledsAbove = false;  // "Position leds over knobs"
  bool hideLeds = false;   // "Hide position leds": only one row keeps its LEDs
  int zippedWidth = 0;     // the zipped picture
  int zippedHeight = 0;
  int areaWidth = 0;       // the channel area, for wrapping zipped buttons
};

struct TRowPlacement {
  bool zipped = false;
  std::array<TLayoutPoint, kRowControlCount> at{};  // top-left of each control
  int stepsHeight = 0;  // 27, 46, or the zipped picture's height (hidden) when zipped
  int cellsTop = 0;
  int ledTop = 0;
  bool hasLeds() const { return !zipped && stepsHeight == kStepRowWithLedsHeight; }
};

std::vector<TRowPlacement> LayoutRows(const TRowLayoutInput& input);
// The lowest pixel row the laid-out rows reach (their step rows' bottoms), or 0 without rows.
int RowsBottom(const std::vector<TRowPlacement>& rows, int zippedHeight);
