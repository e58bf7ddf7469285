#include "frontend/StepRowGeometry.h"

#include <gtest/gtest.h>

#include "model/SongModel.h"

namespace {

TEST(StepRowGeometry, StepsAndCellPictures) {
  const struct {
    int x, step;
  } cases[] = {{-1, -1}, {-16, -1}, {0, 0}, {15, 0}, {16, 1}, {255, 15}, {256, -1}};
  for (const auto& c : cases) EXPECT_EQ(StepAtX(c.x), c.step) << "x " << c.x;

  EXPECT_EQ(StepCellPicture(false, 0), 0);
  EXPECT_EQ(StepCellPicture(true, 3), 1);
  EXPECT_EQ(StepCellPicture(false, 4), 2);
  EXPECT_EQ(StepCellPicture(true, 7), 3);
  EXPECT_EQ(StepCellPicture(true, 8), 1);
  EXPECT_EQ(StepCellPicture(false, 15), 2);
}

TEST(StepRowGeometry, SmallWheelFramesRoundToTheNearestFrame) {
  // 29 frames: k = 28.
  EXPECT_EQ(SmallWheelFrame(LanePan, 0, 29), 0);
  EXPECT_EQ(SmallWheelFrame(LanePan, 127, 29), 28);
  EXPECT_EQ(SmallWheelFrame(LanePan, 64, 29), (28 * 64 + 63) / 127);
  EXPECT_EQ(SmallWheelFrame(LaneVolume, 100, 29), (28 * 100 + 63) / 127);
  EXPECT_EQ(SmallWheelFrame(LanePitch, 120, 29), 14);  // (28 x 120 + 120) div 240
  EXPECT_EQ(SmallWheelFrame(LanePitch, 240, 29), 28);
  EXPECT_EQ(SmallWheelFrame(LaneMix, 127, 29), 28);
  EXPECT_EQ(SmallWheelFrame(LanePan, 64, 1), 0);  // a one-frame list cannot turn
  EXPECT_EQ(WheelLanesOf(1).upper, LanePan);
  EXPECT_EQ(WheelLanesOf(1).lower, LaneVolume);
  EXPECT_EQ(WheelLanesOf(2).upper, LanePitch);
  EXPECT_EQ(WheelLanesOf(2).lower, LaneMix);
}

TEST(StepRowGeometry, PressActionDependsOnModeAndButtons) {
  const struct {
    int mode;
    bool both, right;
    TStepPressAction action;
  } cases[] = {
      {0, true, false, TStepPressAction::PaintSteps},  {0, true, true, TStepPressAction::PaintSteps},
      {0, false, false, TStepPressAction::PaintSteps}, {0, false, true, TStepPressAction::LaneWheel},
      {1, true, false, TStepPressAction::LaneWheel},   {2, false, false, TStepPressAction::LaneWheel},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StepPressAction(c.mode, c.both, c.right), c.action) << c.mode << c.both << c.right;
}

TEST(StepRowGeometry, WheelHitsOnlyLitStepsInTheTwoLaneRows) {
  const uint16_t mask = 1u << 3;  // only step 3 on
  TWheelHit upper = WheelHitAt(3 * 16 + 5, 4, 0, mask, 1);
  ASSERT_TRUE(upper.hit);
  EXPECT_EQ(upper.step, 3);
  EXPECT_EQ(upper.lane, LanePan);

  TWheelHit lower = WheelHitAt(3 * 16 + 5, 20, 0, mask, 1);  // 20 below the top: lane row 1
  ASSERT_TRUE(lower.hit);
  EXPECT_EQ(lower.lane, LaneVolume);
  EXPECT_FALSE(WheelHitAt(3 * 16 + 5, 30, 0, mask, 1).hit);  // lane row 2
  EXPECT_FALSE(WheelHitAt(4 * 16 + 5, 4, 0, mask, 1).hit);   // a dark step
  EXPECT_FALSE(WheelHitAt(-3, 4, 0, 0xFFFF, 1).hit);         // left of the row

  // Wheel mode 2 edits pitch and mix; LEDs above shift the cells down by 19.
  EXPECT_EQ(WheelHitAt(3 * 16, 19 + 15, 19, mask, 2).lane, LaneMix);
  EXPECT_EQ(WheelHitAt(3 * 16, 19 + 2, 19, mask, 2).lane, LanePitch);
  // Truncation toward zero: a press a few pixels above the cells is still the upper row.
  EXPECT_EQ(WheelHitAt(3 * 16, 19 - 5, 19, mask, 2).lane, LanePitch);
}

TEST(StepRowGeometry, DragPaintsWhatTheFirstStepDecides) {
  int value = 2;
  EXPECT_EQ(DragPaintValue(false, true, false, false, value), 1);  // started on a dark step
  EXPECT_EQ(DragPaintValue(false, true, false, true, value), 1);   // lit steps are lit again
  value = 2;
  EXPECT_EQ(DragPaintValue(false, true, false, true, value), 0);  // started on a lit step
  EXPECT_EQ(DragPaintValue(false, true, false, false, value), 0);
  EXPECT_EQ(DragPaintValue(false, false, true, false, value), -1);  // the right button paints nothing

  value = 2;
  EXPECT_EQ(DragPaintValue(true, true, false, true, value), 1);
  EXPECT_EQ(DragPaintValue(true, false, true, false, value), 0);
  EXPECT_EQ(DragPaintValue(true, true, true, false, value), 1);  // left wins
  EXPECT_EQ(DragPaintValue(true, false, false, false, value), -1);
}

TEST(StepRowGeometry, PatternPadIsANumericKeypad) {
  const struct {
    int x, y, value;
  } cases[] = {{0, 0, 7},   {29, 0, 8},   {59, 0, 9},    {0, 15, 4},   {45, 20, 6},
               {0, 44, 1},  {59, 44, 3},  {-5, -5, 7},   {100, 100, 3}};
  for (const auto& c : cases) EXPECT_EQ(PatternPadValueAt(c.x, c.y, 60, 45), c.value) << c.x << "," << c.y;
}

TRowLayoutInput DefaultInput(std::vector<bool> zipped) {
  TRowLayoutInput in;
  in.zipped = std::move(zipped);
  in.offsets = {{{4, 6}, {22, 4}, {41, 4}, {103, 4}, {124, 0}}};
  in.zippedWidth = 60;
  in.zippedHeight = 16;
  in.areaWidth = 385;
  return in;
}

TEST(StepRowGeometry, OpenRowsStackWithTheirLeds) {
  const auto rows = LayoutRows(DefaultInput({false, false, false}));
  ASSERT_EQ(rows.size(), 3u);
  for (int r = 0; r < 3; ++r) {
    const TRowPlacement& row = rows[static_cast<size_t>(r)];
    const int y = 20 + r * (46 + 3);
    EXPECT_EQ(row.at[RowSteps].x, 124);
    EXPECT_EQ(row.at[RowSteps].y, y);
    EXPECT_EQ(row.stepsHeight, 46);
    EXPECT_EQ(row.cellsTop, 0);
    EXPECT_EQ(row.ledTop, 27);
    EXPECT_EQ(row.at[RowKnob].x, 4);
    EXPECT_EQ(row.at[RowKnob].y, y + 6);
    EXPECT_EQ(row.at[RowName].x, 41);
    EXPECT_EQ(row.at[RowSelect].y, y + 4);
  }
  EXPECT_EQ(RowsBottom(rows, 16), 20 + 2 * 49 + 46);
}

TEST(StepRowGeometry, HiddenLedsStayOnOneRow) {
  TRowLayoutInput in = DefaultInput({false, false, false, true});
  in.hideLeds = true;
  auto rows = LayoutRows(in);
  EXPECT_EQ(rows[0].stepsHeight, 27);
  EXPECT_EQ(rows[1].stepsHeight, 27);
  EXPECT_EQ(rows[2].stepsHeight, 46);  // the last open row
  EXPECT_EQ(rows[1].at[RowSteps].y, 20 + 30);

  // Above the cells the first open row keeps them, with its cells and controls 19 lower.
  in.zipped = {true, false, false};
  in.ledsAbove = true;
  rows = LayoutRows(in);
  EXPECT_EQ(rows[1].stepsHeight, 46);
  EXPECT_EQ(rows[1].cellsTop, 19);
  EXPECT_EQ(rows[1].ledTop, 0);
  EXPECT_EQ(rows[1].at[RowKnob].y, rows[1].at[RowSteps].y + 19 + 6);
  EXPECT_EQ(rows[2].stepsHeight, 27);
  EXPECT_EQ(rows[2].cellsTop, 0);
}

TEST(StepRowGeometry, ZippedRowsLineUpAndWrap) {
  // Name offset 41, zipped buttons 60 wide: after a button at x the line goes on only
  // while the area is at least x + 41 + 2 x 60 + 14 wide, so this one holds two.
  TRowLayoutInput in = DefaultInput({true, true, true, false});
  in.areaWidth = 67 + 41 + 2 * 60 + 14 - 1;
  const auto rows = LayoutRows(in);
  EXPECT_EQ(rows[0].at[RowName].x, 41);
  EXPECT_EQ(rows[0].at[RowName].y, 20 + 4);
  EXPECT_EQ(rows[1].at[RowName].x, 41 + 67);
  EXPECT_EQ(rows[1].at[RowName].y, 20 + 4);
  EXPECT_EQ(rows[2].at[RowName].x, 41);  // wrapped
  EXPECT_EQ(rows[2].at[RowName].y, 20 + 19 + 4);
  // The open row starts below the line of zipped buttons.
  EXPECT_EQ(rows[3].at[RowSteps].y, 20 + 2 * 19);
  EXPECT_TRUE(rows[0].zipped);
  EXPECT_FALSE(rows[0].hasLeds());
  EXPECT_TRUE(rows[3].hasLeds());
}

}  // namespace
