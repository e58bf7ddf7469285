// The channel rows of the main window driven by real mouse events: steps, drags, mute and
// solo, the style's row offsets, re-layout when channels come and go, the row menu, drops.
#include <QMenu>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include "UiTestSupport.h"
#include "engine/Engine.h"
#include "frontend/StepRowGeometry.h"
#include "support/TestHost.h"
#include "support/WaveFixtures.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/Knob.h"
#include "ui/controls/PatternPad.h"
#include "ui/controls/StepGrid.h"
#include "ui/panels/ChannelRow.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/skin/Style.h"

namespace {

const QString kAppFolder = QString(TAMBORIX_SOURCE_DIR) + "/data";

QPoint CellCentre(int step, int cellsTop = 0) { return {step * 16 + 8, cellsTop + 13}; }

struct RowsFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  TSong& song = engine.Song();
  TStyle style{kAppFolder};
  TStyleTargets targets;
  std::unique_ptr<TChannelRowStack> stack;

  void SetUp() override {
    engine.CreateInitialSong();
    style.Load("Default", targets);
    stack = std::make_unique<TChannelRowStack>(engine, style);
    stack->resize(389, 300);
    stack->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
  }
  TStepGrid* Grid(int channel) { return stack->Row(channel)->Grid(); }
  int Pattern() const { return song.EditedPattern(); }
};

TEST_F(RowsFixture, ClicksSetAndClearOneStepOfTheClickedChannel) {
  song.SetModified(false);
  QTest::mouseClick(Grid(2), Qt::LeftButton, Qt::NoModifier, CellCentre(5));
  EXPECT_EQ(song.Channel(2).StepMask(Pattern()), 1u << 5);
  for (int c : {0, 1, 3}) EXPECT_EQ(song.Channel(c).StepMask(Pattern()), 0u) << c;
  EXPECT_TRUE(song.Modified());
  EXPECT_TRUE(song.Channel(2).selected);
  // Both buttons in use: left sets (again), right clears.
  QTest::mouseClick(Grid(2), Qt::LeftButton, Qt::NoModifier, CellCentre(5));
  EXPECT_EQ(song.Channel(2).StepMask(Pattern()), 1u << 5);
  QTest::mouseClick(Grid(2), Qt::RightButton, Qt::NoModifier, CellCentre(5));
  EXPECT_EQ(song.Channel(2).StepMask(Pattern()), 0u);

  // One button: a left click toggles; a right click on a lit step asks for its lane wheel.
  stack->SetUseBothButtons(false);
  QTest::mouseClick(Grid(1), Qt::LeftButton, Qt::NoModifier, CellCentre(15));
  EXPECT_EQ(song.Channel(1).StepMask(Pattern()), 1u << 15);
  QSignalSpy wheels(stack.get(), &TChannelRowStack::LaneWheelPressed);
  QTest::mouseClick(Grid(1), Qt::RightButton, Qt::NoModifier, {15 * 16 + 4, 20});
  ASSERT_EQ(wheels.count(), 1);
  EXPECT_EQ(wheels[0][0].toInt(), 1);
  EXPECT_EQ(wheels[0][1].toInt(), 15);
  EXPECT_EQ(wheels[0][2].toInt(), LaneVolume);
  EXPECT_EQ(song.Channel(1).StepMask(Pattern()), 1u << 15);
  QTest::mouseClick(Grid(1), Qt::LeftButton, Qt::NoModifier, CellCentre(15));
  EXPECT_EQ(song.Channel(1).StepMask(Pattern()), 0u);
}

// Records the regions a widget is asked to paint.
struct PaintRecorder : QObject {
  QRegion painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
};

TEST_F(RowsFixture, AClickRepaintsOnlyItsCell) {
  QApplication::processEvents();
  PaintRecorder recorder;
  Grid(1)->installEventFilter(&recorder);
  QTest::mouseClick(Grid(1), Qt::LeftButton, Qt::NoModifier, CellCentre(7));
  QApplication::processEvents();
  EXPECT_EQ(recorder.painted, QRegion(Grid(1)->CellRect(7)));
  EXPECT_EQ(Grid(1)->CellRect(7), QRect(7 * 16, 0, 16, 27));
}

TEST_F(RowsFixture, DragsPaintARunThatTheFirstStepDecides) {
  stack->SetUseBothButtons(false);
  TStepGrid* grid = Grid(0);
  song.SetStep(0, Pattern(), 4, 1);
  QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, CellCentre(2));
  for (int s = 3; s <= 9; ++s) QTest::mouseMove(grid, CellCentre(s));
  QTest::mouseMove(grid, {300, 10});  // past the row: nothing
  QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, {300, 10});
  EXPECT_EQ(song.Channel(0).StepMask(Pattern()), 0x03FCu);  // steps 2..9

  QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, CellCentre(9));  // lit: clears
  for (int s = 8; s >= 6; --s) QTest::mouseMove(grid, CellCentre(s));
  QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, CellCentre(6));
  EXPECT_EQ(song.Channel(0).StepMask(Pattern()), 0x003Cu);  // steps 2..5
  QTest::mouseMove(grid, CellCentre(12));  // released: no more painting
  EXPECT_EQ(song.Channel(0).StepMask(Pattern()), 0x003Cu);
}

TEST_F(RowsFixture, MuteClicksMuteAndTheRightButtonSolos) {
  TImageButton* mute1 = stack->Row(1)->MuteButton();
  QTest::mouseClick(mute1, Qt::LeftButton);
  EXPECT_FALSE(song.Channel(1).on);
  EXPECT_TRUE(mute1->Down());

  QTest::mousePress(stack->Row(2)->MuteButton(), Qt::RightButton);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(song.Channel(c).on, c == 2) << c;
    EXPECT_EQ(stack->Row(c)->MuteButton()->Down(), c != 2) << c;
  }
  EXPECT_TRUE(song.Channel(2).selected);
  // The only channel on: a solo switches everything on again.
  QTest::mousePress(stack->Row(2)->MuteButton(), Qt::RightButton);
  for (int c = 0; c < 4; ++c) {
    EXPECT_TRUE(song.Channel(c).on) << c;
    EXPECT_FALSE(stack->Row(c)->MuteButton()->Down()) << c;
  }
  // The digit keys: a click of the mute button, or a solo with Ctrl; no channel 10 here.
  stack->ClickMute(3);
  EXPECT_FALSE(song.Channel(3).on);
  EXPECT_TRUE(stack->Row(3)->MuteButton()->Down());
  stack->Solo(0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(song.Channel(c).on, c == 0) << c;
  stack->ClickMute(9);
  stack->Solo(9);
}

TEST_F(RowsFixture, SelectButtonsAndTheVolumeKnob) {
  TImageButton* select0 = stack->Row(0)->SelectButton();
  QTest::mousePress(select0, Qt::LeftButton);
  QTest::mouseRelease(select0, Qt::LeftButton);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(song.Channel(c).selected, c == 0) << c;
  QTest::mousePress(select0, Qt::LeftButton);  // selected already: all
  QTest::mouseRelease(select0, Qt::LeftButton);
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(stack->Row(c)->SelectButton()->Down()) << c;
  QTest::mousePress(select0, Qt::LeftButton);  // and alone again
  for (int c = 0; c < 4; ++c) EXPECT_EQ(song.Channel(c).selected, c == 0) << c;
  QTest::mousePress(stack->Row(3)->SelectButton(), Qt::RightButton);  // adds
  EXPECT_TRUE(song.Channel(0).selected);
  EXPECT_TRUE(song.Channel(3).selected);

  QSignalSpy hints(stack.get(), &TChannelRowStack::HintText);
  TKnob* knob = stack->Row(1)->VolumeKnob();
  QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, {5, 20});
  QTest::mouseMove(knob, {5, 12});  // 8 up at speed 32: +16
  QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, {5, 12});
  EXPECT_EQ(song.Channel(1).volume, 116);
  ASSERT_GE(hints.count(), 1);
  EXPECT_EQ(hints.back()[0].toString(), "vol 116");
}

TEST_F(RowsFixture, SelectingAChannelWhoseSampleDidNotLoadSaysWhy) {
  song.Channel(2).sampleFileName = "\\Kits\\Gone.wav";
  song.Channel(2).sampleProblem = TSampleProblem::NotFound;
  QSignalSpy hints(stack.get(), &TChannelRowStack::HintText);
  QTest::mousePress(stack->Row(1)->SelectButton(), Qt::LeftButton);  // a channel without a problem
  EXPECT_EQ(hints.count(), 0);
  QTest::mousePress(stack->Row(2)->SelectButton(), Qt::LeftButton);
  ASSERT_EQ(hints.count(), 1);
  EXPECT_EQ(hints.back()[0].toString(), "Gone.wav not loaded: not found");
}

TEST_F(RowsFixture, StyleOffsetsPlaceTheRowControls) {
  style.chanBtns = {{{10, 2}, {40, 3}, {60, 5}, {120, 7}, {130, 1}}};
  stack->StyleChanged();
  stack->SetHideLeds(false);
  TChannelRow* row = stack->Row(1);
  const int y = 21 + 46 + 3;  // the second row begins 3 below the first step row (at 21)
  EXPECT_EQ(row->Grid()->pos(), QPoint(130, y + 1));
  EXPECT_EQ(row->VolumeKnob()->pos(), QPoint(10, y + 2));
  EXPECT_EQ(row->MuteButton()->pos(), QPoint(40, y + 3));
  EXPECT_EQ(row->NameButton()->pos(), QPoint(60, y + 5));
  EXPECT_EQ(row->SelectButton()->pos(), QPoint(120, y + 7));
  EXPECT_EQ(stack->Row(0)->Grid()->pos(), QPoint(130, 21));

  // LEDs over the knobs: the cells move down 19 and the other controls with them.
  stack->SetLedsAbove(true);
  EXPECT_EQ(stack->Row(0)->Grid()->CellsTop(), 19);
  EXPECT_EQ(stack->Row(0)->VolumeKnob()->pos(), QPoint(10, 20 + 19 + 2));
}

TEST_F(RowsFixture, RowsFollowChannelsAddedInsertedZippedAndDeleted) {
  QSignalSpy laidOut(stack.get(), &TChannelRowStack::RowsLaidOut);
  const int bottomBefore = stack->RowsBottom();
  song.AddChannel();
  ASSERT_EQ(stack->RowCount(), 5);
  EXPECT_GE(laidOut.count(), 1);
  EXPECT_GT(stack->RowsBottom(), bottomBefore);
  // With hidden LEDs only the last row keeps them.
  EXPECT_EQ(Grid(3)->height(), 27);
  EXPECT_EQ(Grid(4)->height(), 46);
  EXPECT_GT(Grid(4)->y(), Grid(3)->y());
  EXPECT_TRUE(stack->Row(4)->SelectButton()->Down());

  // "Insert Channel" from the row menu of channel 1: the new row is the second.
  song.SetChannelName(1, "snare");
  QTest::mousePress(stack->Row(1)->NameButton(), Qt::RightButton);  // opens the row menu
  EXPECT_EQ(stack->MenuChannel(), 1);
  EXPECT_TRUE(stack->LineMenu()->isVisible());
  stack->LineMenu()->hide();
  QAction* insert = nullptr;
  QAction* remove = nullptr;
  for (QAction* a : stack->LineMenu()->actions()) {
    if (a->text() == "Insert Channel") insert = a;
    if (a->text() == "Delete Channel") remove = a;
  }
  ASSERT_TRUE(insert && remove);
  insert->trigger();
  ASSERT_EQ(stack->RowCount(), 6);
  EXPECT_EQ(stack->Row(2)->NameButton()->Caption(), "snare");
  EXPECT_EQ(stack->Row(1)->NameButton()->Caption(), "SET");

  // Zipping folds the row to a small button; a right click on it opens it again.
  song.SelectExclusive(2);
  engine.Edit().ZipSelected();
  EXPECT_TRUE(Grid(2)->isHidden());
  EXPECT_EQ(stack->Row(2)->NameButton()->Caption(), "");
  EXPECT_EQ(Grid(3)->y(), Grid(1)->y() + Grid(1)->height() + 3 + style.zipped.Height() + 3);
  QTest::mousePress(stack->Row(2)->NameButton(), Qt::RightButton);
  EXPECT_FALSE(song.Channel(2).zipped);
  EXPECT_FALSE(Grid(2)->isHidden());
  EXPECT_EQ(stack->Row(2)->NameButton()->Caption(), "snare");

  // "Delete Channel" asks first.
  QTest::mousePress(stack->Row(2)->NameButton(), Qt::RightButton);
  stack->LineMenu()->hide();
  dialogs.answers = {TDialogAnswer::Ok};
  remove->trigger();
  ASSERT_EQ(stack->RowCount(), 5);
  EXPECT_EQ(dialogs.asked.back(), "The selected channels are about to be deleted...");
  for (int c = 0; c < 5; ++c) EXPECT_NE(stack->Row(c)->NameButton()->Caption(), "snare");
}

TEST_F(RowsFixture, LedsRunOnlyWhileTheShownPatternPlays) {
  stack->ShowPlayingStep(5);
  EXPECT_TRUE(Grid(3)->LedLit(5));
  EXPECT_TRUE(Grid(0)->LedLit(5));  // in every row, though here only one row shows LEDs
  engine.Edit().PatternSelectorChange(2);  // without "Loop patterns" the shown one plays
  EXPECT_TRUE(Grid(3)->LedLit(5));
  // Playing the song: an empty playlist starts with pattern 1, not the shown pattern 2.
  engine.Sequencer().ToggleLoop();
  EXPECT_FALSE(Grid(3)->LedLit(5));
  engine.Sequencer().ToggleLoop();  // the shown pattern again, from the next step on
  stack->ShowPlayingStep(6);
  EXPECT_TRUE(Grid(3)->LedLit(6));
  engine.Sequencer().notify.ledPosition(-1);  // a stop
  EXPECT_FALSE(Grid(3)->LedLit(6));
}

TEST_F(RowsFixture, BackgroundDragsScrollTheRows) {
  while (song.ChannelCount() < 12) song.AddChannel();
  ASSERT_GT(stack->BackPanel()->height(), stack->height());
  TWallpaperPanel* back = stack->BackPanel();
  const QPoint start(386, stack->RowsBottom() / 3);  // right of the rows
  QTest::mousePress(back, Qt::LeftButton, Qt::NoModifier, start);
  QTest::mouseMove(back, start - QPoint(0, 40));
  QTest::mouseRelease(back, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 40));
  EXPECT_EQ(stack->ScrollPosition(), 40);
}

TEST_F(RowsFixture, DropsLoadSamplesAndHandLoopsOn) {
  TTempDir dir;
  const std::string wave = dir / "kick.wav";
  ASSERT_TRUE(WriteWave(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, SineFrames(2000, 2, 44100, 200, 0.5)));
  QSignalSpy loops(stack.get(), &TChannelRowStack::OpenLoopRequested);
  stack->DropFiles({"/tmp/song.TXP"}, {10, 10});
  ASSERT_EQ(loops.count(), 1);
  EXPECT_EQ(loops[0][0].toString(), "/tmp/song.TXP");

  // Onto the name button of row 1: that row takes the sample, the next file a new row.
  const QRect name = stack->Row(1)->NameButton()->geometry();
  stack->DropFiles({QString::fromStdString(wave), QString::fromStdString(wave)}, name.center());
  ASSERT_EQ(stack->RowCount(), 5);
  EXPECT_FALSE(song.Channel(1).sample.Empty());
  EXPECT_FALSE(song.Channel(2).sample.Empty());
  // Below the last row: appended.
  stack->DropFiles({QString::fromStdString(wave)}, {10, stack->RowsBottom() + 5});
  EXPECT_EQ(stack->RowCount(), 6);
  EXPECT_FALSE(song.Channel(5).sample.Empty());
}

// The grid alone with solid pictures, to read its drawing back.
struct GridPictures : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TEngine engine{host, dialogs};
  TImageList cells, leds, wheels;
  void SetUp() override {
    engine.CreateInitialSong();
    cells.CutCount(uitest::SolidStrip(16, 27, {0xFF101010, 0xFF20F020, 0xFF303030, 0xFF40F040}), 4);
    leds.CutCount(uitest::SolidStrip(16, 19, {0xFF000050, 0xFFFF0000}), 2);
    wheels.CutCount(uitest::SolidStrip(14, 14, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005}), 5);
  }
};

TEST_F(GridPictures, CellsLedsAndSmallWheelsComeFromTheModel) {
  TSong& song = engine.Song();
  TStepGrid grid(song, 0);
  grid.SetPictures(&cells, &leds, &wheels);
  grid.SetGeometryRows(46, 0, 27);
  const int p = song.EditedPattern();
  song.SetStep(0, p, 1, 1);
  song.SetStep(0, p, 6, 1);
  song.SetLane(0, p, LanePan, 6, 127);
  song.SetLane(0, p, LaneVolume, 6, 0);
  grid.SetLedPosition(6, true);
  QImage shot = uitest::Grab(grid);
  EXPECT_EQ(shot.pixel(0 * 16 + 8, 10), 0xFF101010u);  // off, first pair
  EXPECT_EQ(shot.pixel(1 * 16 + 8, 10), 0xFF20F020u);  // on, first pair
  EXPECT_EQ(shot.pixel(5 * 16 + 8, 10), 0xFF303030u);  // off, second pair
  EXPECT_EQ(shot.pixel(6 * 16 + 8, 10), 0xFF40F040u);  // on, second pair
  EXPECT_EQ(shot.pixel(6 * 16 + 8, 30), 0xFFFF0000u);  // lit LED
  EXPECT_EQ(shot.pixel(5 * 16 + 8, 30), 0xFF000050u);

  // Wheel mode 1: pan over volume on lit steps, framed by the cell picture.
  song.SetWheelMode(1);
  grid.update();
  shot = uitest::Grab(grid);
  EXPECT_EQ(shot.pixel(6 * 16 + 6, 5), 0xFF000005u);   // pan 127: the last frame
  EXPECT_EQ(shot.pixel(6 * 16 + 6, 20), 0xFF000001u);  // volume 0: the first
  EXPECT_EQ(shot.pixel(6 * 16, 5), 0xFF40F040u);       // the cell's left column
  EXPECT_EQ(shot.pixel(5 * 16 + 8, 10), 0xFF303030u);  // dark steps have no wheels
  song.SetWheelMode(2);  // pitch 120 of 240 and mix 0
  grid.update();
  shot = uitest::Grab(grid);
  EXPECT_EQ(shot.pixel(6 * 16 + 6, 5), 0xFF000003u);
  EXPECT_EQ(shot.pixel(6 * 16 + 6, 20), 0xFF000001u);

  // The LEDs stay dark while the shown pattern is not playing.
  grid.SetPatternPlaying(false);
  shot = uitest::Grab(grid);
  EXPECT_EQ(shot.pixel(6 * 16 + 8, 30), 0xFF000050u);
}

TEST(PatternPad, ClicksPickTheKeypadDigit) {
  TImageList pictures;
  pictures.CutCount(uitest::SolidStrip(30, 30, {0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                                                0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008, 0xFF000009}),
                    10);
  TPatternPad pad;
  pad.SetPictures(&pictures);
  EXPECT_EQ(pad.size(), QSize(30, 30));
  QSignalSpy changes(&pad, &TPatternPad::OnChange);
  const struct {
    QPoint at;
    int value;
  } cases[] = {{{1, 1}, 7}, {{29, 1}, 9}, {{15, 15}, 5}, {{1, 29}, 1}, {{29, 29}, 3}};
  for (const auto& c : cases) {
    QTest::mouseClick(&pad, Qt::LeftButton, Qt::NoModifier, c.at);
    EXPECT_EQ(pad.Value(), c.value);
    EXPECT_EQ(changes.back()[0].toInt(), c.value);
    EXPECT_EQ(uitest::Grab(pad).pixel(5, 5), 0xFF000000u + static_cast<unsigned>(c.value));
  }
  pad.SetValue(12);  // no digit above 9
  EXPECT_EQ(uitest::Grab(pad).pixel(5, 5), 0xFF000000u);
  EXPECT_EQ(changes.count(), 5);
}

}  // namespace
