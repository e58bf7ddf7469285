// The controls' mouse and key laws, driven by real Qt events on the offscreen platform.
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "UiTestSupport.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/DragHandle.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/Slider.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/Knob.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/WaveScope.h"
#include "ui/controls/PianoKeyboard.h"
#include "ui/skin/CaptionButtons.h"

namespace {

// A press, a single move and a release with the same button, so the whole drag arrives as one move
// event.
void Drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to) {
  QTest::mousePress(w, button, Qt::NoModifier, from);
  QTest::mouseMove(w, to);
  QTest::mouseRelease(w, button, Qt::NoModifier, to);
}

// ---------------------------------------------------------------- knob

TEST(Knob, VerticalDragsFollowTheSpeedOfTheButtonUsed) {
  // The expected value is start - dy * speed / 16, truncated and clamped to 0..127: 17 pixels down
  // at speed 32 gives -34, taking 50 to 16.
  struct Case {
    Qt::MouseButton button;
    int speed, start, dy, expected;
  } cases[] = {
      {Qt::LeftButton, 32, 0, -16, 32},    // 16 px up at speed 32
      {Qt::RightButton, 32, 0, -16, 10},   // the other button: speed 32 div 3
      {Qt::LeftButton, 4, 50, 1, 50},      // 1 px down at speed 4: -4/16 truncates to 0
      {Qt::LeftButton, 32, 50, 17, 16},    // -34 exactly
      {Qt::LeftButton, 32, 120, -80, 127}, // clamped to Max
      {Qt::LeftButton, 32, 5, 40, 0},      // clamped to 0
  };
  for (const Case& c : cases) {
    TKnob knob;
    knob.SetMoveSpeed(c.speed);
    knob.SetValue(c.start);
    QSignalSpy changes(&knob, &TKnob::OnChange);
    Drag(&knob, c.button, {10, 100}, {10, 100 + c.dy});
    EXPECT_EQ(knob.Value(), c.expected) << "speed " << c.speed << " dy " << c.dy;
    // OnChange fires only when the drag really changes the value.
    EXPECT_EQ(changes.count() > 0, c.expected != c.start);
  }
}

// Once the right button is the knob's own button it drags at full speed, so 16 pixels up gives 32;
// the left button becomes the other one, at 32 / 3 = 10, and adds 10 to reach 42.
TEST(Knob, RightButtonDragsAtFullSpeedWhenItIsTheKnobsButton) {
  TKnob knob;
  knob.SetMouseButton(Qt::RightButton);
  Drag(&knob, Qt::RightButton, {5, 50}, {5, 34});
  EXPECT_EQ(knob.Value(), 32);
  Drag(&knob, Qt::LeftButton, {5, 50}, {5, 34});
  EXPECT_EQ(knob.Value(), 42);
}

TEST(Knob, MiddleButtonPopupMenusAndCodeNeverStartADragOrFire) {
  TKnob knob;
  QSignalSpy changes(&knob, &TKnob::OnChange);
  Drag(&knob, Qt::MiddleButton, {5, 50}, {5, 0});
  QMenu menu;
  knob.SetPopupMenu(&menu);
  // With a popup menu set, the right-button drag must not change the value either.
  QTest::mousePress(&knob, Qt::RightButton, Qt::NoModifier, {5, 50});
  QTest::mouseMove(&knob, {5, 0});
  QTest::mouseRelease(&knob, Qt::RightButton, Qt::NoModifier, {5, 0});
  menu.close();
  knob.SetValue(300);
  EXPECT_EQ(knob.Value(), 127);
  EXPECT_EQ(changes.count(), 0);
}

TEST(Knob, FrameIsTheValueRoundedOntoTheFrames) {
  TImageList frames;
  // Five solid 23 x 23 frames, each a different colour, cut from one strip.
  frames.CutWidth(uitest::SolidStrip(23, 23, {0xFF000000, 0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444}), 23);
  TKnob knob;
  knob.SetWheelIL(&frames);
  EXPECT_EQ(knob.size(), QSize(24, 24));  // frame size plus the border
  struct Case {
    int value, frame;
  } cases[] = {{0, 0}, {15, 0}, {16, 1}, {63, 2}, {64, 2}, {111, 3}, {112, 4}, {127, 4}};
  for (const Case& c : cases) {
    knob.SetValue(c.value);
    EXPECT_EQ(knob.FrameIndex(), c.frame) << c.value;
  }
  knob.SetMax(0);  // no division by zero
  EXPECT_EQ(knob.FrameIndex(), 0);
}

// ---------------------------------------------------------------- spinner

TEST(Spinner, HeightSplitsIntoUpStripAndDownZones) {
  // The up zone takes the first t rows (0 to 9), the down zone the last t - 1 rows (17 to 25), and
  // the strip the seven rows between.
  TDragSpinner spin;  // 16 x 26: t = 10
  for (int y : {0, 9}) EXPECT_EQ(spin.ZoneAt(y), TDragSpinner::ZoneUp) << y;
  for (int y : {10, 13, 16}) EXPECT_EQ(spin.ZoneAt(y), TDragSpinner::ZoneStrip) << y;
  for (int y : {17, 25}) EXPECT_EQ(spin.ZoneAt(y), TDragSpinner::ZoneDown) << y;
}

TEST(Spinner, HoldingAZoneStepsAtOnceThenAfter200MsThenEvery50) {
  TDragSpinner spin;
  spin.SetValue(100);
  QElapsedTimer clock;
  // A press in the up zone steps at once and starts the repeat timer at 200 ms.
  QTest::mousePress(&spin, Qt::LeftButton, Qt::NoModifier, {8, 3});
  clock.start();
  EXPECT_EQ(spin.Value(), 101);
  ASSERT_NE(spin.RepeatTimer(), nullptr);
  EXPECT_TRUE(spin.RepeatTimer()->isActive());
  EXPECT_EQ(spin.RepeatTimer()->interval(), 200);
  EXPECT_TRUE(spin.ZonePressed(TDragSpinner::ZoneUp));

  QTest::qWait(120);
  // The check before the first repeat is made only when the 120 ms wait really stayed under 190
  // ms, so a slow machine cannot fail it.
  if (clock.elapsed() < 190) {
    EXPECT_EQ(spin.Value(), 101);  // no repeat before 200 ms
  }
  // The first repeat comes no sooner than about 200 ms after the press, and the timer then
  // switches to 50 ms.
  QTRY_VERIFY_WITH_TIMEOUT(spin.Value() >= 102, 2000);
  EXPECT_GE(clock.elapsed(), 195);
  EXPECT_EQ(spin.RepeatTimer()->interval(), 50);

  // From here every tick is one more step: count ticks over a while.
  const int before = spin.Value();
  clock.restart();
  QTest::qWait(300);
  const qint64 elapsed = clock.elapsed();
  const int ticks = spin.Value() - before;
  // Over the measured time there can be at most one tick per 50 ms plus one.
  EXPECT_LE(ticks, elapsed / 50 + 1);
  EXPECT_GE(ticks, 2);  // a loaded machine may drop ticks, not most of them

  // The release stops the timer and clears the pressed zone, and the value must hold through
  // another 120 ms.
  QTest::mouseRelease(&spin, Qt::LeftButton, Qt::NoModifier, {8, 3});
  EXPECT_FALSE(spin.RepeatTimer()->isActive());
  EXPECT_FALSE(spin.ZonePressed(TDragSpinner::ZoneUp));
  const int released = spin.Value();
  QTest::qWait(120);
  EXPECT_EQ(spin.Value(), released);

  // A press at y 22 lies in the down zone and steps down at once.
  QTest::mousePress(&spin, Qt::LeftButton, Qt::NoModifier, {8, 22});
  EXPECT_EQ(spin.Value(), released - 1);
  QTest::mouseRelease(&spin, Qt::LeftButton, Qt::NoModifier, {8, 22});
}

TEST(Spinner, TheStripDragsByMoveSpeedPerSixteenPixels) {
  struct Case {
    int speed, dy, expected;
  } cases[] = {{16, -32, 132}, {4, -32, 108}, {4, -3, 100}, {4, 8, 98}, {16, -2000, 1000}, {16, 3000, 0}};
  for (const Case& c : cases) {
    TDragSpinner spin;
    spin.SetMoveSpeed(c.speed);
    spin.SetValue(100);
    Drag(&spin, Qt::LeftButton, {8, 13}, {8, 13 + c.dy});
    EXPECT_EQ(spin.Value(), c.expected) << c.speed << " " << c.dy;
    EXPECT_EQ(spin.RepeatTimer(), nullptr);  // the strip never starts the repeat
  }
}

TEST(Spinner, ValuesSetFromCodeAreClampedAndReported) {
  TDragSpinner spin;
  spin.SetMin(1);
  spin.SetMax(999);
  QSignalSpy changes(&spin, &TDragSpinner::OnChange);
  spin.SetValue(5000);  // clamped to 999: one change
  spin.SetValue(999);   // no change, no event
  EXPECT_EQ(spin.Value(), 999);
  EXPECT_EQ(changes.count(), 1);
}

// ---------------------------------------------------------------- slider

struct SliderFixture : ::testing::Test {
  // A knob 15 x 8 on a track that gives a travel of exactly 128 pixels.
  TImageList knob;
  // Height 146 is 128 pixels of travel plus two 5-pixel side gaps plus the knob's 8 pixels.
  TTrackSlider slider;
  void SetUp() override {
    knob.CutCount(uitest::SolidStrip(15, 8, {0xFFC0C0C0, 0xFF808080, 0xFFFF8000}), 3);
    slider.SetKnobIL(&knob);
    slider.resize(40, 128 + 2 * 5 + 8);
    slider.SetRange(0, 128);
  }
};

TEST_F(SliderFixture, PositionAndPixelMapBothWays) {
  ASSERT_EQ(slider.Travel(), 128);
  slider.SetPosition(0);
  EXPECT_EQ(slider.Knob()->geometry().top(), 5);  // the top end, past the side gap
  slider.SetPosition(64);
  // The knob's top is 5 plus the position scaled onto the travel: 64 gives 69.
  EXPECT_EQ(slider.Knob()->geometry().top(), 69);
  // The knob's centre follows the pointer: pixel b gives (b - 5 - 4 + 1) * range / travel.
  QSignalSpy changes(&slider, &TTrackSlider::OnChange);
  QSignalSpy releases(&slider, &TTrackSlider::OnRelease);
  // The knob's y 3 is the slider's y 72, and (72 - 5 - 4 + 1) * 128 / 128 = 64, so pressing the
  // knob does not move it.
  QTest::mousePress(slider.Knob(), Qt::LeftButton, Qt::NoModifier, {7, 3});  // y 72 in the slider
  EXPECT_EQ(slider.Position(), 64);
  EXPECT_EQ(slider.Knob()->Pressed(), true);
  QTest::mouseMove(slider.Knob(), {7, 3 - 60});
  EXPECT_EQ(slider.Position(), 4);
  QTest::mouseMove(slider.Knob(), {7, -200});
  EXPECT_EQ(slider.Position(), 0);
  QTest::mouseRelease(slider.Knob(), Qt::LeftButton, Qt::NoModifier, {7, 3});
  // Only the two moves, to 4 and then 0, are reported, because the press kept the value.
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(releases.count(), 1);

  slider.SetRange(-1200, 1200);  // travel 128 for 2400 values: truncation shows
  slider.SetPosition(0);
  EXPECT_EQ(slider.Knob()->geometry().top(), 69);
  // Pixel 9 gives (9 - 8) * 2400 / 128 = 18, so -1200 + 18 = -1182, and pixel 72 gives 64 * 2400 /
  // 128 = 1200, so 0.
  EXPECT_EQ(slider.PositionAt(9), -1182);
  EXPECT_EQ(slider.PositionAt(72), 0);
  EXPECT_EQ(changes.count(), 2);  // nothing set from code is reported
}

TEST_F(SliderFixture, TrackPressesPageTowardThePointerAndRepeatWhileHeld) {
  slider.SetRange(0, 1000);  // page 100 is 12 pixels of travel
  slider.SetPosition(500);   // knob at 69
  QSignalSpy releases(&slider, &TTrackSlider::OnRelease);
  // A press at y 20, above the knob at 69, pages up by 100 at once and keeps paging while held.
  QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, {7, 20});
  EXPECT_EQ(slider.Position(), 400);
  // Paging continues until the knob is within a page of the pointer, then jumps to it.
  QTRY_COMPARE_WITH_TIMEOUT(slider.Position(), 93, 3000);
  QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, {7, 20});
  EXPECT_EQ(releases.count(), 1);

  struct Case {
    int y, expected;
  } cases[] = {{130, 600}, {75, 523}, {60, 406}};
  for (const Case& c : cases) {
    slider.SetPosition(500);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, {7, c.y});
    EXPECT_EQ(slider.Position(), c.expected) << c.y;
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, {7, c.y});
  }
}

TEST_F(SliderFixture, KeysStepAndReleasesEndTheChange) {
  slider.SetRange(-1200, 1200);
  slider.SetLineSize(1);
  slider.SetPageSize(25);
  // The keys only reach the slider once it is shown, active and focused.
  slider.SetPosition(300);
  slider.show();
  slider.activateWindow();
  slider.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&slider));
  // The page keys step by 25 and the arrows by 1, with Up and Left lowering the position; Home and
  // End go to the bounds and Insert goes to 0.
  struct Case {
    Qt::Key key;
    int expected;
  } cases[] = {{Qt::Key_PageUp, 275}, {Qt::Key_PageDown, 300}, {Qt::Key_Up, 299},  {Qt::Key_Left, 298},
               {Qt::Key_Down, 299},   {Qt::Key_Right, 300},   {Qt::Key_Home, -1200}, {Qt::Key_End, 1200},
               {Qt::Key_Insert, 0}};
  QSignalSpy releases(&slider, &TTrackSlider::OnRelease);
  for (const Case& c : cases) {
    QTest::keyClick(&slider, c.key);
    EXPECT_EQ(slider.Position(), c.expected) << c.key;
  }
  EXPECT_EQ(releases.count(), 8);  // every key but Insert
  // Moving focus to another window ends the change left open by Insert.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(releases.count(), 9);  // leaving after Insert's change finishes it

  TTrackSlider deaf;
  // A slider that cannot take focus ignores the keys.
  deaf.SetCanGetFocus(false);
  deaf.SetPosition(10);
  QTest::keyClick(&deaf, Qt::Key_End);
  EXPECT_EQ(deaf.Position(), 10);
}

// ---------------------------------------------------------------- picture button

TEST(PictureButton, PressShowsTheOtherStateLeavingRestoresReleaseInsideClicks) {
  TImageButton button;
  QSignalSpy clicks(&button, &TImageButton::OnClick);
  // On a released button a press shows it down without latching; moving out shows it up again and
  // moving back in shows it down.
  QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, {10, 10});
  EXPECT_TRUE(button.ShownDown());
  EXPECT_FALSE(button.Down());
  QTest::mouseMove(&button, {60, 10});  // out
  EXPECT_FALSE(button.ShownDown());
  QTest::mouseMove(&button, {20, 20});  // back in
  EXPECT_TRUE(button.ShownDown());
  QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, {20, 20});
  EXPECT_TRUE(button.Down());
  EXPECT_EQ(clicks.count(), 1);

  // Released outside: nothing latches and nothing is clicked.
  QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, {10, 10});
  // Pressing a latched button shows it up; released outside, it stays latched and is shown down
  // again, with no click.
  EXPECT_FALSE(button.ShownDown());
  QTest::mouseMove(&button, {-5, 10});
  QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, {-5, 10});
  EXPECT_TRUE(button.Down());
  EXPECT_TRUE(button.ShownDown());
  EXPECT_EQ(clicks.count(), 1);

  button.SetDown(false);  // from code: no click
  EXPECT_EQ(clicks.count(), 1);
}

TEST(PictureButton, WithoutStayDownItSpringsBack) {
  TImageButton button;
  // Without stay down each click still fires, but the button ends up released.
  button.SetStayDown(false);
  QSignalSpy clicks(&button, &TImageButton::OnClick);
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, {10, 10});
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, {10, 10});
  EXPECT_FALSE(button.Down());
  EXPECT_FALSE(button.ShownDown());
  EXPECT_EQ(clicks.count(), 2);
}

TEST(PictureButton, AMouseDownHandlerCanCancelThePress) {
  TImageButton button;
  // The handler receives the press's modifiers; CancelPress called from it stops the latch and the
  // click for that press only.
  QObject::connect(&button, &TImageButton::OnMouseDown, &button,
                   [&button](Qt::MouseButton, Qt::KeyboardModifiers mods) {
                     if (mods & Qt::ControlModifier) button.CancelPress();
                   });
  QSignalSpy clicks(&button, &TImageButton::OnClick);
  QTest::mouseClick(&button, Qt::LeftButton, Qt::ControlModifier, {10, 10});
  EXPECT_FALSE(button.Down());
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, {10, 10});
  EXPECT_TRUE(button.Down());
}

TEST(PictureButton, TheCaptionsAcceleratorClicksIt) {
  QWidget window;
  auto* button = new TImageButton(&window);
  // The ampersand makes Alt+L the accelerator, which clicks and latches the button; a disabled
  // button ignores it.
  button->SetCaption("&Loop");
  QSignalSpy clicks(button, &TImageButton::OnClick);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_TRUE(button->Down());
  button->setEnabled(false);
  QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
  EXPECT_EQ(clicks.count(), 1);
}

TEST(DragHandle, DraggingMovesItsControlByThePointersDisplacement) {
  QWidget outer;
  auto* panel = new QWidget(&outer);
  panel->setGeometry(50, 60, 100, 40);
  auto* bevel = new TDragHandle(panel);
  bevel->SetMoveControl(panel);
  // The pointer moves by (15, -7), so the panel goes from (50, 60) to (65, 53).
  QTest::mousePress(bevel, Qt::LeftButton, Qt::NoModifier, {10, 10});
  QTest::mouseMove(bevel, {25, 3});
  EXPECT_EQ(panel->pos(), QPoint(65, 53));
  // The bevel moved with the panel, so the same pointer now lies at (10, 10) again.
  QTest::mouseMove(bevel, {10, 10});
  EXPECT_EQ(panel->pos(), QPoint(65, 53));
  QTest::mouseRelease(bevel, Qt::LeftButton, Qt::NoModifier, {10, 10});
  QTest::mouseMove(bevel, {40, 40});  // no button: no drag
  EXPECT_EQ(panel->pos(), QPoint(65, 53));
}

TEST(CaptionButton, PictureFollowsPressedAndDownByStyle) {
  // From image index 2: style 0 adds 1 while pressed and ignores down; style 1 shows 3 when
  // exactly one of down and pressed holds; style 2 adds 2 for down and 1 for pressed.
  struct Case {
    int style;
    bool down, pressed;
    int picture;
  } cases[] = {
      {0, false, false, 2}, {0, false, true, 3}, {0, true, false, 2},
      {1, false, true, 3},  {1, true, false, 3}, {1, true, true, 2},
      {2, true, false, 4},  {2, true, true, 5},  {2, false, true, 3},
  };
  for (const Case& c : cases) {
    TCaptionButton button;
    button.SetImageIndex(2);
    button.SetStyle(c.style);
    button.SetDown(c.down);
    if (c.pressed) QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, {5, 5});
    EXPECT_EQ(button.PictureIndex(), c.picture) << c.style << c.down << c.pressed;
    if (c.pressed) {
      QTest::mouseMove(&button, {40, 5});  // sliding off shows it released
      EXPECT_FALSE(button.Pressed());
      QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, {40, 5});
      EXPECT_EQ(button.Down(), c.down);  // released outside: no click, no toggle
    }
  }
}

// ---------------------------------------------------------------- number picker

struct NumberBoxFixture : ::testing::Test {
  QWidget window;
  // Both widgets are children of the window; other takes strong focus so that focusing it makes
  // the box lose focus.
  TNumberBox* pick = new TNumberBox(&window);
  QWidget* other = new QWidget(&window);
  void SetUp() override {
    other->setFocusPolicy(Qt::StrongFocus);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    pick->setFocus();
    // The bounds -1 to 127 are the ones the clamping cases expect.
    pick->SetMinValue(-1);
    pick->SetMaxValue(127);
  }
};

TEST_F(NumberBoxFixture, OnlyDigitsAndSignsCanBeTyped) {
  EXPECT_EQ(pick->text(), "0");
  pick->selectAll();
  // Letters and spaces are dropped as they are typed, and only the digits stay.
  QTest::keyClicks(pick, "1a2 b3");
  EXPECT_EQ(pick->text(), "123");
  // With the editor off, typing and Backspace change nothing, while the arrow keys still step.
  pick->SetEditorEnabled(false);
  QTest::keyClicks(pick, "45");
  QTest::keyClick(pick, Qt::Key_Backspace);
  EXPECT_EQ(pick->text(), "123");
  QTest::keyClick(pick, Qt::Key_Up);  // the arrows still step
  EXPECT_EQ(pick->text(), "124");
}

TEST_F(NumberBoxFixture, LeavingClampsATypedValueOutsideTheBounds) {
  // Leaving clamps 300 to 127 and -5 to -1; a lone "+" is not a number and stays as typed.
  struct Case {
    const char* typed;
    const char* after;
  } cases[] = {{"300", "127"}, {"-5", "-1"}, {"64", "64"}, {"+", "+"}};
  for (const Case& c : cases) {
    pick->setFocus();
    pick->selectAll();
    QTest::keyClicks(pick, c.typed);
    other->setFocus();
    EXPECT_EQ(pick->text(), c.after) << c.typed;
  }
  pick->SetMinValue(5);
  pick->SetMaxValue(5);  // equal bounds: none
  pick->setFocus();
  pick->selectAll();
  QTest::keyClicks(pick, "999");
  other->setFocus();
  EXPECT_EQ(pick->text(), "999");
}

TEST_F(NumberBoxFixture, ButtonsAndArrowsStepByIncrementWithinBounds) {
  pick->SetIncrement(10);
  pick->SetValue(120);
  // Up from 120 by 10 stops at 127; the lower half of the buttons steps down to 117, and the upper
  // half steps back up, clamped at 127.
  QTest::keyClick(pick, Qt::Key_Up);
  EXPECT_EQ(pick->Value(), 127);
  QTest::mouseClick(pick->Buttons(), Qt::LeftButton, Qt::NoModifier, {7, 13});  // lower half
  EXPECT_EQ(pick->Value(), 117);
  QTest::mouseClick(pick->Buttons(), Qt::LeftButton, Qt::NoModifier, {7, 3});
  EXPECT_EQ(pick->Value(), 127);
  // Read-only, the arrow keys no longer step the value.
  pick->SetReadOnly(true);
  QTest::keyClick(pick, Qt::Key_Down);
  EXPECT_EQ(pick->Value(), 127);
}

// ---------------------------------------------------------------- keyboard

TEST(Keys, HitTestFindsBlackKeysFirstAndVelocityGrowsDownTheKey) {
  TPianoKeyboard keys;  // 200 x 50, white keys 10 wide, black keys 7 wide and 30 long, C3 = 36 first
  EXPECT_EQ(keys.BlackKeyWidth(), 7);
  EXPECT_EQ(keys.BlackKeyLength(), 30);
  // Velocity is y * 127 divided by the key's length and truncated, 50 for white keys and 30 for
  // black; black keys are hit first, so (6, 29) is C# although it also lies on C.
  struct Case {
    QPoint at;
    int note, velocity;
  } cases[] = {
      {{5, 40}, 36, 101},  // C, below the black keys: 40 * 127 / 50
      {{10, 10}, 37, 42},  // C#: 10 * 127 / 30
      {{6, 29}, 37, 122},  // C#'s left edge sits one pixel left of centre
      {{5, 30}, 36, 76},   // just below the black key: white again
      {{13, 10}, 38, 25},  // D beside C#
      {{24, 10}, 39, 42},  // D#, one pixel right of centre
      {{27, 10}, 40, 25},  // E
      {{30, 5}, 41, 12},   // F: no black key between E and F
      {{71, 0}, 48, 0},    // C4
  };
  for (const Case& c : cases) {
    const TPianoKeyboard::Hit hit = keys.HitTest(c.at);
    EXPECT_EQ(hit.note, c.note) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(hit.velocity, c.velocity) << c.at.x() << "," << c.at.y();
  }
  // With velocity mode off, every hit plays at 127.
  keys.SetVelocityMode(false);
  EXPECT_EQ(keys.HitTest({5, 40}).velocity, 127);

  TPianoKeyboard vertical;
  vertical.SetOrientation(TPianoKeyboard::Vertical);
  vertical.resize(50, 200);  // low notes at the bottom, key depth across
  EXPECT_EQ(vertical.HitTest({40, 194}).note, 36);
  EXPECT_EQ(vertical.HitTest({10, 189}).note, 37);
}

TEST(Keys, DraggingChangesNotesUntilFarBelowAndReleaseEndsTheLast) {
  TPianoKeyboard keys;
  QSignalSpy on(&keys, &TPianoKeyboard::OnNoteOn);
  QSignalSpy off(&keys, &TPianoKeyboard::OnNoteOff);
  QTest::mousePress(&keys, Qt::LeftButton, Qt::NoModifier, {5, 45});
  EXPECT_TRUE(keys.Sounding(36));
  // Sliding onto another key while held ends the old note and starts the new one.
  QTest::mouseMove(&keys, {15, 250});  // far below the control: still played
  EXPECT_FALSE(keys.Sounding(36));
  EXPECT_TRUE(keys.Sounding(38));
  QTest::mouseMove(&keys, {25, 50 + 300});  // beyond the 255-pixel margin: ignored
  // 300 pixels below the 50-pixel control is past the 255-pixel margin, so D keeps sounding.
  EXPECT_TRUE(keys.Sounding(38));
  QTest::mouseRelease(&keys, Qt::LeftButton, Qt::NoModifier, {25, 350});
  EXPECT_FALSE(keys.Sounding(38));
  ASSERT_EQ(on.count(), 2);
  ASSERT_EQ(off.count(), 2);
  EXPECT_EQ(off.at(0).at(0).toInt(), 36);
  EXPECT_EQ(off.at(1).at(0).toInt(), 38);
  // The last note off carries velocity 0 as its second argument.
  EXPECT_EQ(off.at(1).at(1).toInt(), 0);
  // The pressed button is still reported after the release.
  EXPECT_EQ(keys.PressedButton(), Qt::LeftButton);

  QTest::mousePress(&keys, Qt::RightButton, Qt::NoModifier, {5, 45});
  QTest::mouseMove(&keys, {15, 45});  // the right button plays but does not slide
  // The right button keeps the first note sounding, without sliding to the key under the pointer.
  EXPECT_TRUE(keys.Sounding(36));
  QTest::mouseRelease(&keys, Qt::RightButton, Qt::NoModifier, {15, 45});
  EXPECT_EQ(keys.PressedButton(), Qt::RightButton);
}

}  // namespace
