/*
 * Builds the main window for UI tests the way the program starts it, with the playlist, dots,
 * humanize and settings windows wired in and audio and MIDI left closed. It runs against a
 * recording host, scripted dialogs and an in-memory settings store. Open must run before Engine,
 * Song, Key or Checked, since each of them goes through window.
 */
#pragma once
// The main window with the program's playlist, dots and humanize windows, as tamborix
// starts it, on the offscreen platform without devices.
#include <QAction>
#include <QTest>

#include "UiTestSupport.h"
#include "engine/Engine.h"
#include "support/TestHost.h"
#include "ui/dialogs/HumanizeDialog.h"
#include "ui/dots/DotsWindow.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/playlist/PlaylistWindow.h"
#include "ui/settings/SettingsWindow.h"

struct SideWindowFixture : ::testing::Test {
  TRecordingHost host;
  TScriptedDialogs dialogs;
  TMemorySettingsStore settings;
  std::unique_ptr<TMainWindow> window;

  TMainWindow& Open() {
    TMainWindowOptions options;
    options.appFolder = QString(TAMBORIX_SOURCE_DIR) + "/data";
    options.openAudio = false;
    options.openMidi = false;
    options.windows.playlist = TPlaylistWindow::Make;
    options.windows.dots = TDotsWindow::Make;
    options.windows.humanize = THumanizeDialog::Ask;
    options.windows.settings = TSettingsWindow::Make;
    window = std::make_unique<TMainWindow>(options, host, dialogs, settings);
    window->move(400, 60);
    window->show();
    // EXPECT rather than ASSERT: gtest's ASSERT macros cannot be used in a function that returns a
    // value, so a window that never shows marks a failure and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    return *window;
  }
  TEngine& Engine() { return window->Engine(); }
  TSong& Song() { return window->Engine().Song(); }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(window.get(), Qt::Key(key), modifiers); }
  bool Checked(const char* item) { return window->MenuAction(item)->isChecked(); }
};
