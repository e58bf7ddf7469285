// The main window on the offscreen platform: its controls drive the engine, its keys
// follow the key table, it rolls up, docks and floats, asks before closing and keeps its
// settings.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "support/TestHost.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/SegmentDisplay.h"
#include "ui/controls/Slider.h"
#include "ui/controls/WaveScope.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/ToolDock.h"
#include "ui/panels/HintBar.h"
#include "ui/panels/RemotePanel.h"
#include "ui/services/QtHostLink.h"

namespace {

// Folder with the skin and the default loop; TAMBORIX_SOURCE_DIR is expected from the build.
const QString kAppFolder = QString(TAMBORIX_SOURCE_DIR) + "/data";

// Tests fill the scripted dialog answers and the in-memory settings before or between calls, and
// read what the host and store recorded afterwards.
struct MainWindowTest : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TMemorySettingsStore settings;
  std::unique_ptr<TMainWindow> window;

  // Audio and MIDI stay closed, so the window runs without devices; the move before show gives a
  // known position, and the window must be exposed before any events are sent to it.
  TMainWindow& Open(QStringList loops = {}) {
    TMainWindowOptions options;
    options.appFolder = kAppFolder;
    options.loops = loops;
    options.openAudio = false;
    options.openMidi = false;
    window = std::make_unique<TMainWindow>(options, host, dialogs, settings);
    window->move(50, 60);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }
  TEngine& Engine() { return window->Engine(); }
  TRemotePanel& Remote() { return window->Remote(); }
  // Looks a child up by its object name; a missing one fails the test with that name and yields
  // null.
  template <typename T>
  T* Control(const char* name) {
    T* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Sends the key to the main window itself, so its own key handling sees it.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(window.get(), Qt::Key(key), modifiers); }
};

TEST_F(MainWindowTest, OpensSkinnedWithTheDemoLoopAndNamedControls) {
  // Collects the Qt warnings raised while the window opens; the test expects none at all.
  uitest::WarningCatcher warnings;
  Open();
  EXPECT_EQ(window->windowTitle(), "Tamborix");
  EXPECT_EQ(window->objectName(), "TamborixMainForm");
  // The default loop is loaded with at least four channels, yet it does not count as modified.
  EXPECT_GE(Engine().Song().ChannelCount(), 4);
  EXPECT_FALSE(Engine().Song().Modified());
  EXPECT_TRUE(Engine().Song().Channel(0).name.size() > 0);  // the demo's channels have names
  for (const char* name : {"CaptionPic", "CloseIconZone", "CaptionLabel", "MinBtn", "CloseBtn", "TopDock", "BottomDock",
                           "MainMenuToolWindow", "MenuToolWindow", "BottomToolWindow", "NewMainMenu", "MenuPic", "PatPad",
                           "MixScope", "ScopeButton", "MixVolumeter", "PatNumDig", "PatUpDown", "BPMDig", "BPMUpDown",
                           "FXVolBtn", "FXPitchBtn", "FXDrawBtn", "FXNoteBtn", "LoopButton", "StartButton", "MainVolSlider",
                           "ShuffleSlider", "MainPitchSlider", "MainResoSlider", "MainCutOffSlider", "GridsBox", "BackWP",
                           "LeftSideWP", "RightSideWP", "BottomPic", "InfoLabel"})
    EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(Control<QWidget>("StartButton")->statusTip(), "Start playing");
  EXPECT_EQ(window->HintBar().Text(), "WELCOME TO TAMBORIX");
  // A freshly opened window starts at its full height, not rolled up.
  EXPECT_EQ(window->height(), window->Heights().full);
  EXPECT_TRUE(warnings.messages.isEmpty()) << warnings.messages.join("\n").toStdString();
}

TEST_F(MainWindowTest, EveryMenuItemHasItsShortcut) {
  Open();
  // Each pair is an item's text, with its accelerator ampersand, and the expected shortcut text;
  // an empty string means the item has no shortcut.
  const std::pair<const char*, const char*> items[] = {
      {"&New", ""}, {"&Open...", "Ctrl+O"}, {"&Save", "Ctrl+S"}, {"Save &as...", ""}, {"Export &MIDI...", "Ctrl+M"},
      {"&Collect Samples...", ""}, {"Render &WAV...", "Ctrl+W"}, {"E&xit", ""}, {"Cu&t", "Ctrl+X"}, {"&Copy", "Ctrl+C"},
      {"&Paste", "Ctrl+V"}, {"Select &all", "F3"}, {"&Shift left", "Alt+L"}, {"Shi&ft right", "Alt+R"},
      {"&Random", "Ctrl+R"}, {"&Humanize", "Alt+H"}, {"E&xport pattern to clipboard", "Ctrl+P"},
      {"Export l&oop to clipboard", "Ctrl+Q"}, {"&Insert pattern in playlist", "Ctrl+I"}, {"&Add one", "Ctrl+D"},
      {"&Delete selected", ""}, {"&Zip selected", "Ctrl+Z"}, {"&Hide position leds", "Alt+Z"},
      {"&Dots window", "F10"}, {"&Hint panel", "F11"}, {"&Loop playlist", "Ctrl+L"}, {"&Midi settings", "F5"},
      {"&WAV settings", "F6"}, {"&General", "F7"}, {"&Plugins", "F8"}, {"Loop &info...", "F9"},
      {"S&ync to input", "Ctrl+Y"}, {"Midi only", ""}, {"WAV only", ""}, {"&Configure", ""}, {"&Contents", ""},
      {"&Tips...", ""}, {"&About...", ""}, {"&Panic!", "Ctrl+H"}};
  for (const auto& [text, shortcut] : items) {
    QAction* a = window->MenuAction(text);
    ASSERT_NE(a, nullptr) << text;
    EXPECT_EQ(a->shortcut().toString(), shortcut) << text;
  }
  // Paste starts disabled, and the WAV only mode starts checked.
  EXPECT_FALSE(window->MenuAction("&Paste")->isEnabled());
  EXPECT_TRUE(window->MenuAction("WAV only")->isChecked());
  EXPECT_EQ(window->MenuAction("&Panic!")->statusTip(), "Stop any remaining sound...");
  // A window that comes later says so instead of failing.
  window->MenuAction("&About...")->trigger();
  EXPECT_TRUE(window->HintBar().Text().contains("not available yet"));
  // Shortcuts reach the commands: Ctrl+D adds a channel.
  const int channels = Engine().Song().ChannelCount();
  // The window must be active before the Ctrl+D shortcut can fire.
  window->activateWindow();
  QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Engine().Song().ChannelCount(), channels + 1);
}

TEST_F(MainWindowTest, RemotePanelControlsChangeTheEngine) {
  Open();
  TSong& song = Engine().Song();
  TSequencer& seq = Engine().Sequencer();
  // Tempo: the spinner's upper zone, then a preset of the tempo menu.
  const int tempo = song.Tempo();
  // The point (8, 2) is in the spinner's upper zone, so one click steps the tempo up by one and
  // marks the song modified.
  QTest::mouseClick(Control<TDragSpinner>("BPMUpDown"), Qt::LeftButton, {}, {8, 2});
  EXPECT_EQ(song.Tempo(), tempo + 1);
  EXPECT_TRUE(song.Modified());
  // Picks the preset by its menu text, and the tempo display must follow.
  for (QAction* a : Remote().TempoMenu()->actions())
    if (a->text() == "125 BPM") a->trigger();
  EXPECT_EQ(song.Tempo(), 125);
  EXPECT_EQ(Control<TSegmentDisplay>("BPMDig")->Value(), 125);
  // Pattern: the spinner and the pad.
  const int pattern = song.EditedPattern();
  QTest::mouseClick(Control<TDragSpinner>("PatUpDown"), Qt::LeftButton, {}, {8, 2});
  EXPECT_EQ(song.EditedPattern(), pattern + 1);
  EXPECT_EQ(Control<TSegmentDisplay>("PatNumDig")->Value(), pattern + 1);
  QWidget* pad = Control<QWidget>("PatPad");
  QTest::mouseClick(pad, Qt::LeftButton, {}, {2, pad->height() - 2});  // bottom left: 1
  EXPECT_EQ(song.EditedPattern(), 1);
  // The pattern spinner follows a choice made on the pad.
  EXPECT_EQ(Control<TDragSpinner>("PatUpDown")->Value(), 1);
  // Master sliders: a page down the volume slider lowers the volume by its page.
  TTrackSlider* volume = Control<TTrackSlider>("MainVolSlider");
  const int before = song.MainVolume();
  // A press near the bottom of the track pages the knob down; the song's volume is 128 minus the
  // slider's position, so the slider runs inverted and the volume drops.
  QTest::mousePress(volume, Qt::LeftButton, {}, {7, volume->height() - 2});
  QTest::mouseRelease(volume, Qt::LeftButton, {}, {7, volume->height() - 2});
  EXPECT_EQ(song.MainVolume(), 128 - volume->Position());
  EXPECT_LT(song.MainVolume(), before);
  TTrackSlider* shuffle = Control<TTrackSlider>("ShuffleSlider");
  QTest::mousePress(shuffle, Qt::LeftButton, {}, {7, shuffle->height() - 2});
  QTest::mouseRelease(shuffle, Qt::LeftButton, {}, {7, shuffle->height() - 2});
  // The shuffle slider is not inverted: its position is the shuffle, so the same page down raises
  // it above zero.
  EXPECT_EQ(song.Shuffle(), shuffle->Position());
  EXPECT_GT(song.Shuffle(), 0);
  song.SetMainPitch(300);
  Remote().ShowSongValues();
  // A pitch of 300 shows as -300, so this slider is inverted too; a right press on it resets the
  // pitch to zero.
  EXPECT_EQ(Control<TTrackSlider>("MainPitchSlider")->Position(), -300);
  QTest::mousePress(Control<TTrackSlider>("MainPitchSlider"), Qt::RightButton, {}, {7, 5});
  EXPECT_EQ(song.MainPitch(), 0);
  // Transport.
  QTest::mouseClick(Control<TImageButton>("StartButton"), Qt::LeftButton);
  EXPECT_TRUE(seq.StartButtonDown());
  QTest::mouseClick(Control<TImageButton>("StartButton"), Qt::LeftButton);
  EXPECT_FALSE(seq.StartButtonDown());
  const bool looping = seq.LoopButtonDown();
  QTest::mouseClick(Control<TImageButton>("LoopButton"), Qt::LeftButton);
  EXPECT_EQ(seq.LoopButtonDown(), !looping);
  // Wheel buttons set the wheel mode, one at a time.
  QTest::mouseClick(Control<TImageButton>("FXVolBtn"), Qt::LeftButton);
  // The wheel modes are 1 for volume and 2 for pitch; choosing pitch releases the volume button,
  // and clicking the chosen button again returns to 0.
  EXPECT_EQ(song.WheelMode(), 1);
  QTest::mouseClick(Control<TImageButton>("FXPitchBtn"), Qt::LeftButton);
  EXPECT_EQ(song.WheelMode(), 2);
  EXPECT_FALSE(Control<TImageButton>("FXVolBtn")->Down());
  QTest::mouseClick(Control<TImageButton>("FXPitchBtn"), Qt::LeftButton);
  EXPECT_EQ(song.WheelMode(), 0);
  // The scope: a click cycles its style; the switch turns the visual off and clears it.
  QTest::mouseClick(Control<TWaveScope>("MixScope"), Qt::RightButton);
  EXPECT_EQ(Control<TWaveScope>("MixScope")->Style(), 1);
  EXPECT_TRUE(Engine().Mixer().Visual());
  // A peak set by hand must be cleared, both in the mixer and on the meter, once the scope switch
  // turns the visual off.
  Engine().Mixer().leftPeak = 20000;
  QTest::mouseClick(Control<TImageButton>("ScopeButton"), Qt::LeftButton);
  EXPECT_FALSE(Engine().Mixer().Visual());
  EXPECT_EQ(Engine().Mixer().leftPeak.load(), 0);
  EXPECT_EQ(Control<TPeakMeter>("MixVolumeter")->LeftPeak(), 0);
}

TEST_F(MainWindowTest, ScopeTicksShowThePeaksAndLowerThem) {
  Open();
  TMixer& mixer = Engine().Mixer();
  TPeakMeter* meter = Control<TPeakMeter>("MixVolumeter");
  // The meter shows at most 32767, and each tick then lowers the mixer's peaks by 4096 from the
  // shown value: 40000 becomes 28671 and 16384 becomes 12288.
  mixer.leftPeak = 40000;
  mixer.rightPeak = 16384;
  Remote().ScopeTick();
  EXPECT_EQ(meter->LeftPeak(), 32767);
  EXPECT_EQ(meter->RightPeak(), 16384);
  EXPECT_EQ(mixer.leftPeak.load(), 32767 - 4096);
  EXPECT_EQ(mixer.rightPeak.load(), 16384 - 4096);
  // The right peak goes from 12288 to 0 in three ticks and to -4096 on the fourth; the remaining
  // four ticks leave it there.
  for (int i = 0; i < 8; ++i) Remote().ScopeTick();
  EXPECT_EQ(meter->LeftPeak(), 0);  // pushed below zero, shown as zero
  EXPECT_EQ(mixer.rightPeak.load(), -4096);
  // With the visual off, the meter stays where it is.
  Remote().SetScopeEnabled(false);
  // With the scope disabled, a tick does not pass the new peak on to the meter.
  mixer.leftPeak = 9000;
  Remote().ScopeTick();
  EXPECT_EQ(meter->LeftPeak(), 0);
}

TEST_F(MainWindowTest, KeysFollowTheKeyTable) {
  Open();
  TSong& song = Engine().Song();
  TSequencer& seq = Engine().Sequencer();
  while (song.ChannelCount() < 10) song.AddChannel();
  // Digits mute, Ctrl+digit solos, "0" is the tenth channel.
  Key(Qt::Key_1);
  // Channels were first made up to ten so that key 0 has a tenth channel to toggle; each digit
  // flips its channel's on flag.
  EXPECT_FALSE(song.Channel(0).on);
  Key(Qt::Key_1);
  EXPECT_TRUE(song.Channel(0).on);
  Key(Qt::Key_0);
  EXPECT_FALSE(song.Channel(9).on);
  Key(Qt::Key_2, Qt::ControlModifier);
  for (int c = 0; c < song.ChannelCount(); ++c) EXPECT_EQ(song.Channel(c).on, c == 1) << c;
  Key(Qt::Key_2, Qt::ControlModifier);  // the only one on: every channel on again
  for (int c = 0; c < song.ChannelCount(); ++c) EXPECT_TRUE(song.Channel(c).on) << c;
  // Space and L latch the transport buttons.
  Key(Qt::Key_Space);
  EXPECT_TRUE(seq.StartButtonDown());
  EXPECT_TRUE(Control<TImageButton>("StartButton")->Down());
  Key(Qt::Key_Space);
  EXPECT_FALSE(seq.StartButtonDown());
  const bool looping = seq.LoopButtonDown();
  Key(Qt::Key_L);
  EXPECT_EQ(seq.LoopButtonDown(), !looping);
  EXPECT_EQ(Control<TImageButton>("LoopButton")->Down(), !looping);
  // The numeric keypad picks patterns.
  Key(Qt::Key_7, Qt::KeypadModifier);
  // Keypad digits select a pattern, and keypad plus and minus step it by one.
  EXPECT_EQ(song.EditedPattern(), 7);
  Key(Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(song.EditedPattern(), 8);
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(song.EditedPattern(), 6);
  Key(Qt::Key_1, Qt::KeypadModifier);
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(song.EditedPattern(), 1);  // the selector's bounds apply
  // V and P act while held.
  QTest::keyPress(window.get(), Qt::Key_V);
  EXPECT_EQ(song.WheelMode(), 1);
  EXPECT_TRUE(Control<TImageButton>("FXVolBtn")->Down());
  QTest::keyRelease(window.get(), Qt::Key_V);
  EXPECT_EQ(song.WheelMode(), 0);
  QTest::keyPress(window.get(), Qt::Key_P);
  EXPECT_EQ(song.WheelMode(), 2);
  QTest::keyRelease(window.get(), Qt::Key_V);  // not the key that set it
  // A key release only resets the wheel mode when it is the key that set that mode.
  EXPECT_EQ(song.WheelMode(), 2);
  QTest::keyRelease(window.get(), Qt::Key_P);
  EXPECT_EQ(song.WheelMode(), 0);
  // K presses the keyboard editor's button while held.
  QTest::keyPress(window.get(), Qt::Key_K);
  EXPECT_TRUE(Control<TImageButton>("FXNoteBtn")->Down());
  QTest::keyRelease(window.get(), Qt::Key_K);
  EXPECT_FALSE(Control<TImageButton>("FXNoteBtn")->Down());
  // Up and Down wrap around the channels.
  Engine().Edit().SelectExclusive(0);
  // With only channel 0 selected, Up wraps round to the last channel and Down wraps back to the
  // first.
  Key(Qt::Key_Up);
  EXPECT_TRUE(song.Channel(song.ChannelCount() - 1).selected);
  EXPECT_FALSE(song.Channel(0).selected);
  Key(Qt::Key_Down);
  EXPECT_TRUE(song.Channel(0).selected);
}

TEST_F(MainWindowTest, DigitsOfMissingChannelsDoNothing) {
  Open();
  // CreateInitialSong replaces the loaded loop with four channels, and Relayout lets the window
  // catch up; digits 5 and 0 then name channels that do not exist.
  Engine().CreateInitialSong();
  window->Relayout();
  ASSERT_EQ(Engine().Song().ChannelCount(), 4);
  Key(Qt::Key_5);
  Key(Qt::Key_0);
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(Engine().Song().Channel(c).on);
}

TEST_F(MainWindowTest, RollsUpDocksAndFloatsWithTheRightHeights) {
  Open();
  const TWindowHeights h = window->Heights();
  // Later steps show the parts of this sum: 71 pixels go with the remote panel and 20 with the
  // hint panel.
  EXPECT_EQ(h.rolledUp, 22 + 27 + 71 + 20 + 1);
  ASSERT_EQ(window->height(), h.full);
  // A double-click on the background with nothing remembered rolls up; the next one stretches.
  QWidget* back = Control<QWidget>("BackWP");
  // With no height remembered, a double-click rolls the window up; the next one, here on the
  // caption, restores full height and remembers the rolled-up height.
  QTest::mouseDClick(back, Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(window->height(), h.rolledUp);
  QTest::mouseDClick(Control<QWidget>("CaptionPic"), Qt::LeftButton, {}, {60, 5});
  EXPECT_EQ(window->height(), h.full);
  EXPECT_EQ(window->RestoreHeight(), h.rolledUp);

  // Dragging the remote panel out with the right button shrinks the window by 71.
  TToolWindow& remote = window->RemoteTool();
  const QPoint grab = remote.mapToGlobal(QPoint(3, 30));
  // Moving 450 pixels to the right takes the drag away from every dock, so no outline dock is
  // offered and the release leaves the panel floating.
  remote.BeginDrag(grab);
  ASSERT_TRUE(remote.Dragging());
  QTest::mouseMove(&remote, remote.mapFromGlobal(grab + QPoint(450, 0)));
  EXPECT_EQ(remote.OutlineDock(), nullptr);
  QTest::mouseRelease(&remote, Qt::RightButton, {}, remote.mapFromGlobal(grab + QPoint(450, 0)));
  EXPECT_FALSE(remote.Docked());
  EXPECT_EQ(window->height(), h.full - 71);
  // Floating the remote panel takes its 71 pixels off both the full and the rolled-up heights.
  EXPECT_EQ(window->Heights().rolledUp, h.rolledUp - 71);
  // Dropped over the top dock it docks again and the window grows by 71.
  const QPoint floating = remote.mapToGlobal(QPoint(20, 5));
  remote.BeginDrag(floating);
  const QPoint overDock = window->TopDock().mapToGlobal(QPoint(20, 30));
  QTest::mouseMove(&remote, remote.mapFromGlobal(overDock));
  EXPECT_EQ(remote.OutlineDock(), &window->TopDock());
  QTest::mouseRelease(&remote, Qt::LeftButton, {}, remote.mapFromGlobal(overDock));
  EXPECT_TRUE(remote.Docked());
  EXPECT_EQ(window->height(), h.full);
  // Ctrl keeps it from docking.
  remote.BeginDrag(remote.mapToGlobal(QPoint(3, 30)));
  QTest::mouseMove(&remote, remote.mapFromGlobal(overDock));
  EXPECT_EQ(remote.OutlineDock(), &window->TopDock());
  // Holding Ctrl withdraws the outline dock and releasing it brings the dock back; Escape then
  // ends this drag.
  QTest::keyPress(&remote, Qt::Key_Control);
  EXPECT_EQ(remote.OutlineDock(), nullptr);
  QTest::keyRelease(&remote, Qt::Key_Control);
  EXPECT_EQ(remote.OutlineDock(), &window->TopDock());
  QTest::keyClick(&remote, Qt::Key_Escape);
  // Esc cancels a drag.
  remote.BeginDrag(remote.mapToGlobal(QPoint(3, 30)));
  QTest::keyClick(&remote, Qt::Key_Escape);
  EXPECT_FALSE(remote.Dragging());
  EXPECT_TRUE(remote.Docked());
  // A double-click floats a docked tool window (handed to it with the right button) and docks it back.
  remote.ToggleDocked();
  // Floating and docking again through ToggleDocked changes the height by the same 71 pixels, and
  // the panel comes back to row 0 of the top dock.
  EXPECT_EQ(window->height(), h.full - 71);
  remote.ToggleDocked();
  EXPECT_EQ(window->height(), h.full);
  EXPECT_EQ(window->TopDock().RowOf(&remote), 0);
  // The hint panel: hidden and shown with its menu item.
  window->MenuAction("&Hint panel")->trigger();
  // Each trigger of the hint panel item hides or shows it, and its 20 pixels go or return.
  EXPECT_TRUE(window->HintTool().isHidden());
  EXPECT_EQ(window->height(), h.full - 20);
  window->MenuAction("&Hint panel")->trigger();
  EXPECT_EQ(window->height(), h.full);
}

TEST_F(MainWindowTest, TheTopStaysOnScreen) {
  Open();
  window->move(0, -5000);
  window->ClampTop();
  // A window moved far up keeps 32 pixels on screen, so its y becomes 32 minus its height.
  EXPECT_EQ(window->y(), 32 - window->height());
  window->move(0, 100000);
  window->ClampTop();
  // A window moved far down keeps its caption strip on screen, at the screen's height minus the
  // caption height.
  EXPECT_EQ(window->y(), window->screen()->geometry().height() - TMainWindow::kCaptionHeight);
}

TEST_F(MainWindowTest, CloseAsksToSaveAndCancelKeepsPlaying) {
  Open();
  Engine().Song().SetModified();
  // Playback is started so the test can check that a cancelled close leaves it running.
  QTest::keyClick(window.get(), Qt::Key_Space);
  dialogs.answers = {TDialogAnswer::Cancel};
  // Cancel refuses the close: the window stays up, exactly one question is asked, and nothing is
  // written to the settings.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0], "Save changes to untitled.txp?");  // New keeps the default loop unnamed
  EXPECT_TRUE(Engine().Sequencer().StartButtonDown());
  EXPECT_TRUE(settings.values.empty());

  // No closes without saving, stops playback and writes the settings as text, the window's x as
  // its decimal digits.
  dialogs.answers = {TDialogAnswer::No};
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(Engine().Sequencer().StartButtonDown());
  EXPECT_EQ(settings.values["TX SETTINGS/Scope Enabled"], "1");
  EXPECT_EQ(settings.values["TX SETTINGS/Use WAV only"], "1");
  EXPECT_EQ(settings.values["TX SETTINGS/WindowX"], std::to_string(window->x()));
  EXPECT_EQ(settings.values["MenuToolWindow/DockedTo"], "TopDock");
}

TEST_F(MainWindowTest, StoredSettingsAreAppliedAtStart) {
  // Keys take the form section/name; the bottom tool window is stored as docked into the top dock
  // at row 0.
  settings.values = {{"TX SETTINGS/Scope Enabled", "0"}, {"TX SETTINGS/Scope Style", "2"},
                     {"TX SETTINGS/Minimized", "0"},     {"TX SETTINGS/Use WAV only", "0"},
                     {"TX SETTINGS/Style", "1"},         {"BottomToolWindow/DockedTo", "TopDock"},
                     {"BottomToolWindow/DockRow", "0"}};
  Open();
  EXPECT_FALSE(Remote().ScopeEnabled());
  EXPECT_FALSE(Engine().Mixer().Visual());
  EXPECT_EQ(Remote().ScopeStyle(), 2);
  EXPECT_FALSE(window->MenuAction("&Hide position leds")->isChecked());
  EXPECT_FALSE(Engine().Sequencer().WavMode());
  EXPECT_TRUE(window->MenuAction("Midi only")->isChecked());
  // The stored style 1 selects the second entry of the style names.
  EXPECT_EQ(window->Style().Name(), window->Style().StyleNames()[1]);
  EXPECT_EQ(window->TopDock().RowOf(&window->HintTool()), 0);
  // With the hint panel docked at the top, the rolled-up height still counts its 20 pixels: the
  // sum is the same as before.
  EXPECT_EQ(window->Heights().rolledUp, 22 + 20 + 27 + 71 + 1);
}

TEST_F(MainWindowTest, DroppedAndCommandLineLoopsLoad) {
  QTemporaryDir dir;
  // An upper-case name and extension, which must still be taken as a loop file.
  const QString upper = dir.filePath("DEMO.TXP");
  ASSERT_TRUE(QFile::copy(kAppFolder + "/Default/Default.txp", upper));
  const QString second = dir.filePath("second.txp");
  ASSERT_TRUE(QFile::copy(kAppFolder + "/Default/Default.txp", second));
  // The command-line loop is loaded by the first activation, and both the window title and the
  // caption text become the document's caption.
  Open({second});
  window->FirstActivation();
  EXPECT_EQ(Engine().Song().ChannelCount() > 0, true);
  EXPECT_EQ(window->Document().CurrentFile(), second.toStdString());
  EXPECT_EQ(window->windowTitle().toStdString(), window->Document().Caption());
  EXPECT_EQ(window->CaptionText(), window->windowTitle());
  // Only the first dropped file counts, and only a loop file.
  window->DropFiles({dir.filePath("kick.wav"), upper});
  EXPECT_EQ(window->Document().CurrentFile(), second.toStdString());
  window->DropFiles({upper, dir.filePath("kick.wav")});
  EXPECT_EQ(window->Document().CurrentFile(), upper.toStdString());
  // Unsaved changes are asked about first; Cancel keeps the loop.
  Engine().Song().SetModified();
  // With the song modified, a drop asks first, and Cancel keeps the current file.
  dialogs.answers = {TDialogAnswer::Cancel};
  window->DropFiles({second});
  EXPECT_EQ(window->Document().CurrentFile(), upper.toStdString());
}

}  // namespace

namespace {

TEST_F(MainWindowTest, PostedMessagesArriveAsEvents) {
  Open();
  // The MIDI clock's start and stop move the start button.
  THostMessageEvent start(MsgTransport, 1);
  // sendEvent delivers at once, so a transport message with 1 has pressed the start button by the
  // next line, and one with 0 releases it.
  QCoreApplication::sendEvent(window.get(), &start);
  EXPECT_TRUE(Engine().Sequencer().StartButtonDown());
  EXPECT_TRUE(Control<TImageButton>("StartButton")->Down());
  THostMessageEvent stop(MsgTransport, 0);
  QCoreApplication::sendEvent(window.get(), &stop);
  EXPECT_FALSE(Control<TImageButton>("StartButton")->Down());
  // The companion editor's greeting.
  THostMessageEvent companion(MsgCompanion, 0);
  // A companion message shows its greeting in the hint bar.
  QCoreApplication::sendEvent(window.get(), &companion);
  EXPECT_EQ(window->HintBar().Text(), "Sondero opened");
}

}  // namespace
