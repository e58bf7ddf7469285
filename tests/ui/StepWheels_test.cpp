// The floating step wheel and the step editor in the main window, driven with mouse events
// through the windows (so grabs and modifiers go the way the platform sends them).
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "UiTestSupport.h"
#include "engine/Engine.h"
#include "frontend/StepRowGeometry.h"
#include "support/TestHost.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/Knob.h"
#include "ui/controls/StepGrid.h"
#include "ui/mainwindow/FloatingStepWheel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/ChannelRow.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/panels/HintBar.h"
#include "ui/panels/RemotePanel.h"
#include "ui/stepeditor/StepEditor.h"
#include "ui/stepeditor/StepGraph.h"
#include "ui/stepeditor/StepKeyboards.h"

namespace {

const QString kAppFolder = QString(TAMBORIX_SOURCE_DIR) + "/data";
enum { FxVol, FxPitch, FxDraw, FxNote };

// The knob's drag law: pixels moved up x speed div 16, with speed a quarter of the lane's
// maximum (a third of that for the other button).
int KnobDelta(int pixelsUp, int speed) { return pixelsUp * speed / 16; }

struct StepWheelsTest : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TMemorySettingsStore settings;
  std::unique_ptr<TMainWindow> window;
  int pattern = 1;

  void SetUp() override {
    InstallStepEditor();
    TMainWindowOptions options;
    options.appFolder = kAppFolder;
    options.openAudio = false;
    options.openMidi = false;
    window = std::make_unique<TMainWindow>(options, host, dialogs, settings);
    window->move(40, 40);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    TSong& song = Song();
    pattern = song.EditedPattern();
    for (int c = 0; c < song.ChannelCount(); ++c) {
      song.SetZipped(c, false);
      ResetPatternRecord(song.Channel(c).Record(pattern));
      song.Channel(c).selected = false;
    }
    song.Channel(0).selected = true;
    song.SetModified(false);
    window->Rows().RefreshAll();
  }
  void TearDown() override { window.reset(); }

  TSong& Song() { return window->Engine().Song(); }
  TStepGrid* Grid(int channel) { return window->Rows().Row(channel)->Grid(); }
  QWindow* Handle() { return window->windowHandle(); }
  // The middle of a step's upper (row 0) or lower (row 1) small wheel, in window coordinates.
  QPoint WheelPoint(int channel, int step, int laneRow) {
    TStepGrid* grid = Grid(channel);
    return grid->mapTo(window.get(), QPoint(StepCellLeft(step) + 7, grid->CellsTop() + laneRow * 13 + 6));
  }
  // Press on a small wheel, drag up by `up` pixels in two moves, release.
  void TurnWheel(QPoint at, int up, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(Handle(), button, modifiers, at);
    EXPECT_TRUE(window->StepWheel().Dragging());
    EXPECT_TRUE(window->StepWheel().Knob()->isVisible());
    QTest::mouseMove(Handle(), at - QPoint(0, up / 2));
    QTest::mouseMove(Handle(), at - QPoint(0, up));
    QTest::mouseRelease(Handle(), button, modifiers, at - QPoint(0, up));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->StepWheel().Dragging());
    EXPECT_FALSE(window->StepWheel().Knob()->isVisible());
  }
  int Lane(int channel, TLane lane, int step) { return Song().GetLane(channel, pattern, lane, step); }
};

TEST_F(StepWheelsTest, UpperWheelInPanVolumeModeTurnsThePanOfThatStep) {
  window->Remote().FxButton(FxVol)->Click();
  ASSERT_EQ(Song().WheelMode(), 1);
  Song().SetStep(0, pattern, 2, 1);
  Song().SetModified(false);
  TurnWheel(WheelPoint(0, 2, 0), 20);
  EXPECT_EQ(Lane(0, LanePan, 2), 64 + KnobDelta(20, 127 / 4));
  EXPECT_EQ(Lane(0, LanePan, 3), 64);
  EXPECT_EQ(Lane(0, LaneVolume, 2), 100);
  EXPECT_TRUE(Song().Modified());
  EXPECT_EQ(window->HintBar().Text(), QString("pan %1").arg(64 + KnobDelta(20, 127 / 4)));

  // Pitch/mix mode: the lower wheel is the mix, a downward drag stops at 0.
  window->Remote().FxButton(FxPitch)->Click();
  ASSERT_EQ(Song().WheelMode(), 2);
  EXPECT_FALSE(window->Remote().FxButton(FxVol)->Down());
  TurnWheel(WheelPoint(0, 2, 1), 12);
  EXPECT_EQ(Lane(0, LaneMix, 2), KnobDelta(12, 127 / 4));
  TurnWheel(WheelPoint(0, 2, 1), -40);
  EXPECT_EQ(Lane(0, LaneMix, 2), 0);
  // Pitch reads out in semitones.
  TurnWheel(WheelPoint(0, 2, 0), 2);
  EXPECT_EQ(Lane(0, LanePitch, 2), 120 + KnobDelta(2, 240 / 4));
  EXPECT_EQ(window->HintBar().Text(), "pitch 0.7");
}

TEST_F(StepWheelsTest, SelectedChannelsMoveTogetherAndCtrlMovesTheWholeRow) {
  window->Remote().FxButton(FxVol)->Click();
  Song().SetStep(0, pattern, 5, 1);
  Song().Channel(1).selected = true;
  Song().Channel(3).selected = true;
  Song().SetLane(1, pattern, LaneVolume, 5, 50);
  Song().SetLane(3, pattern, LaneVolume, 5, 120);
  const int delta = KnobDelta(8, 127 / 4);
  TurnWheel(WheelPoint(0, 5, 1), 8);
  EXPECT_EQ(Lane(0, LaneVolume, 5), 100 + delta);
  EXPECT_EQ(Lane(1, LaneVolume, 5), 50 + delta);
  EXPECT_EQ(Lane(3, LaneVolume, 5), 127);  // clamped
  EXPECT_EQ(Lane(2, LaneVolume, 5), 100);  // not selected
  EXPECT_EQ(Lane(0, LaneVolume, 4), 100);

  // With Ctrl every step of the row moves by the delta of the edited step.
  Song().Channel(1).selected = false;
  Song().Channel(3).selected = false;
  for (int s = 0; s < 16; ++s) Song().SetLane(0, pattern, LanePan, s, s * 8);
  QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);  // the line cursor
  TurnWheel(WheelPoint(0, 5, 0), -16, Qt::LeftButton, Qt::ControlModifier);  // pan -31
  QTest::keyRelease(window.get(), Qt::Key_Control, Qt::ControlModifier);
  for (int s = 0; s < 16; ++s) EXPECT_EQ(Lane(0, LanePan, s), std::max(0, s * 8 - 31)) << s;
  EXPECT_EQ(Lane(1, LanePan, 0), 64);
  // Ctrl released: one step again.
  TurnWheel(WheelPoint(0, 5, 0), 8);
  EXPECT_EQ(Lane(0, LanePan, 5), 40 - 31 + KnobDelta(8, 31));
  EXPECT_EQ(Lane(0, LanePan, 6), 48 - 31);
}

TEST_F(StepWheelsTest, RightPressInModeZeroTurnsPanThroughATemporaryMode) {
  window->Rows().SetUseBothButtons(false);
  Song().SetStep(0, pattern, 7, 1);
  ASSERT_EQ(Song().WheelMode(), 0);
  const QPoint at = WheelPoint(0, 7, 0);
  QTest::mousePress(Handle(), Qt::RightButton, Qt::NoModifier, at);
  EXPECT_EQ(Song().WheelMode(), 1);
  EXPECT_TRUE(window->Remote().FxButton(FxVol)->Down());
  QTest::mouseMove(Handle(), at - QPoint(0, 8));
  QTest::mouseRelease(Handle(), Qt::RightButton, Qt::NoModifier, at - QPoint(0, 8));
  QCoreApplication::processEvents();
  EXPECT_EQ(Lane(0, LanePan, 7), 64 + KnobDelta(8, 127 / 4));  // the right button drives it at full speed
  EXPECT_EQ(Song().WheelMode(), 0);
  EXPECT_FALSE(window->Remote().FxButton(FxVol)->Down());

  // In mode 1 the right button is the fine drag: a third of the speed.
  window->Remote().FxButton(FxVol)->Click();
  window->Rows().SetUseBothButtons(true);
  TurnWheel(at, 32, Qt::RightButton);
  EXPECT_EQ(Lane(0, LanePan, 7), 64 + KnobDelta(8, 31) + KnobDelta(32, 31 / 3));
  EXPECT_EQ(Song().WheelMode(), 1);
}

TEST_F(StepWheelsTest, HeldKeysSwitchTheModeButLatchedButtonsStay) {
  QTest::keyPress(window.get(), Qt::Key_V);
  EXPECT_EQ(Song().WheelMode(), 1);
  QTest::keyRelease(window.get(), Qt::Key_V);
  EXPECT_EQ(Song().WheelMode(), 0);
  window->Remote().FxButton(FxPitch)->Click();
  QTest::keyRelease(window.get(), Qt::Key_V);
  EXPECT_EQ(Song().WheelMode(), 2);
}

// ---------------------------------------------------------------- the step editor

struct StepEditorTest : StepWheelsTest {
  TStepEditor* Editor() {
    auto* editor = dynamic_cast<TStepEditor*>(window->StepEditor());
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  QPoint InEditor(QWidget* box, QPoint p) { return box->mapTo(Editor(), p); }
};

TEST_F(StepEditorTest, OpensUnderTheRowWithoutTakingTheKeysAndFCyclesTheLane) {
  window->Remote().FxButton(FxDraw)->Click();
  TStepEditor* editor = Editor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->GraphMode());
  EXPECT_TRUE(editor->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_EQ(editor->Channel(), 0);
  TStepGrid* grid = Grid(0);
  EXPECT_EQ(editor->pos(), grid->mapToGlobal(QPoint(0, grid->CellsTop() + 27)));
  for (int lane = 1; lane <= 6; ++lane) {
    QTest::keyClick(window.get(), Qt::Key_F);
    EXPECT_EQ(editor->GraphLane(), lane % 6);
    EXPECT_TRUE(editor->LaneButton(lane % 6)->Down());
    EXPECT_FALSE(editor->LaneButton((lane + 1) % 6)->Down());
  }
  // Moving the window takes the editor along; near the screen's bottom it sits above the row.
  window->move(40, window->screen()->geometry().bottom() - 150);
  QCoreApplication::processEvents();
  const QPoint cells = grid->mapToGlobal(QPoint(0, grid->CellsTop()));
  ASSERT_GT(cells.y() + 27 + editor->height(), window->screen()->geometry().bottom());
  EXPECT_EQ(editor->pos(), cells - QPoint(0, editor->height()));
  window->move(40, 40);
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->pos(), grid->mapToGlobal(QPoint(0, grid->CellsTop() + 27)));
  // The keyboard button switches the mode; Down selects the next channel and the editor follows.
  window->Remote().FxButton(FxNote)->Click();
  EXPECT_FALSE(editor->GraphMode());
  EXPECT_FALSE(window->Remote().FxButton(FxDraw)->Down());
  QTest::keyClick(window.get(), Qt::Key_Down);
  int first = 0;
  while (!Song().Channel(first).selected) ++first;
  EXPECT_EQ(editor->Channel(), first);
  EXPECT_EQ(editor->pos(), Grid(first)->mapToGlobal(QPoint(0, Grid(first)->CellsTop() + 27)));
  // Resizing the main window closes it.
  window->resize(window->width(), window->height() - 10);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(window->Remote().FxButton(FxNote)->Down());
}

TEST_F(StepEditorTest, RightButtonLineWritesTheInterpolatedCutoffsToSelectedChannels) {
  window->Remote().FxButton(FxDraw)->Click();
  TStepEditor* editor = Editor();
  editor->SelectGraphLane(LaneCutoff);
  Song().Channel(2).selected = true;
  TStepGraph* graph = editor->Graph();
  QWindow* handle = editor->windowHandle();
  QTest::mousePress(handle, Qt::RightButton, Qt::NoModifier, InEditor(graph, QPoint(8, 0)));
  QTest::mouseMove(handle, InEditor(graph, QPoint(7 * 16 + 8, 140)));
  QTest::mouseMove(handle, InEditor(graph, QPoint(15 * 16 + 8, 151)));
  QTest::mouseRelease(handle, Qt::RightButton, Qt::NoModifier, InEditor(graph, QPoint(15 * 16 + 8, 151)));
  for (int s = 0; s < 16; ++s) {
    const int y = 151 + 151 * (s - 15) / 15;  // the line from (step 0, y 0) to (step 15, y 151)
    const int want = (151 - y) * 127 / 151;
    EXPECT_EQ(Lane(0, LaneCutoff, s), want) << s;
    EXPECT_EQ(Lane(2, LaneCutoff, s), want) << s;
  }
  EXPECT_EQ(Lane(0, LaneCutoff, 0), 127);
  EXPECT_EQ(Lane(0, LaneCutoff, 15), 0);
  EXPECT_EQ(Lane(1, LaneCutoff, 5), 0);
  EXPECT_TRUE(Song().Modified());

  // A left drag draws points; at y 75 a pitch is its centre.
  editor->SelectGraphLane(LanePitch);
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, InEditor(graph, QPoint(3 * 16 + 4, 75)));
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, InEditor(graph, QPoint(3 * 16 + 4, 75)));
  EXPECT_EQ(Lane(0, LanePitch, 3), 120);
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, InEditor(graph, QPoint(4 * 16 + 4, 0)));
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, InEditor(graph, QPoint(4 * 16 + 4, 0)));
  EXPECT_EQ(Lane(0, LanePitch, 4), 240);
  EXPECT_EQ(window->HintBar().Text(), "pitch 12");
}

TEST_F(StepEditorTest, KeyboardDragSetsNotesAndCtrlTransposes) {
  window->Remote().FxButton(FxNote)->Click();
  TStepEditor* editor = Editor();
  ASSERT_FALSE(editor->GraphMode());
  TStepKeyboards* keys = editor->Keyboards();
  QWindow* handle = editor->windowHandle();
  // C5 (60): 5 octaves up from the box's bottom, on the C key.
  const int c5 = keys->height() - 5 * 56 - 4;
  auto at = [&](int step, int y) { return InEditor(keys, QPoint(step * 16 + 12, y)); };
  ASSERT_FALSE(Song().Channel(0).sample.Empty());
  const int voices = window->Engine().Mixer().VoiceCount();
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at(3, c5));
  QTest::mouseMove(handle, at(3, c5 + 1));  // same step, same note: no second preview
  QTest::mouseMove(handle, at(4, c5));
  QTest::mouseMove(handle, at(5, c5 - 8));  // D5
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at(5, c5 - 8));
  EXPECT_EQ(Lane(0, LaneNote, 3), 60);
  EXPECT_EQ(Lane(0, LaneNote, 4), 60);
  EXPECT_EQ(Lane(0, LaneNote, 5), 62);
  for (int s = 0; s < 16; ++s) EXPECT_EQ(Song().GetStep(0, pattern, s), s >= 3 && s <= 5 ? 1 : 0) << s;
  EXPECT_EQ(window->HintBar().Text(), "D5");
  EXPECT_EQ(window->Engine().Mixer().VoiceCount(), voices + 3);  // one preview per new note or step

  // Ctrl: step 3 goes from 60 to 65 (F5) and every other step follows by +5, none past 123.
  Song().SetLane(0, pattern, LaneNote, 10, 121);
  QTest::mousePress(handle, Qt::LeftButton, Qt::ControlModifier, at(3, c5 - 24));
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::ControlModifier, at(3, c5 - 24));
  EXPECT_EQ(Lane(0, LaneNote, 3), 65);
  EXPECT_EQ(Lane(0, LaneNote, 4), 65);
  EXPECT_EQ(Lane(0, LaneNote, 5), 67);
  EXPECT_EQ(Lane(0, LaneNote, 0), 65);  // 60 (default) + 5
  EXPECT_EQ(Lane(0, LaneNote, 10), 123);
  EXPECT_EQ(Song().GetStep(0, pattern, 0), 0);  // transposing switches nothing
  EXPECT_EQ(window->Engine().Mixer().VoiceCount(), voices + 3);  // and previews nothing

  // Past the bottom of the view the box scrolls down (towards lower notes) on each tick.
  const int top = keys->y();
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at(8, c5));
  QTest::mouseMove(handle, QPoint(8 * 16 + 12, editor->height() + 20));
  EXPECT_TRUE(keys->ScrollTimer().isActive());
  keys->ScrollTick();
  EXPECT_EQ(keys->y(), top - 8);
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(8 * 16 + 12, editor->height() + 20));
  EXPECT_FALSE(keys->ScrollTimer().isActive());
}

}  // namespace
