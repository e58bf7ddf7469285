// The settings window on the offscreen platform, opened from the main window as the
// program does: F5..F8 open its pages, its controls drive the engine and the main
// window's options, and what they set is written at exit.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

#include "SideWindowFixture.h"
#include "frontend/SettingsWindowRules.h"
#include "ui/controls/Slider.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/services/QtHostLink.h"
#include "ui/settings/SettingsWindow.h"

namespace {

// settingsWindow is set only by OpenOn, so Control and Click may be used only after it.
struct SettingsWindowTest : SideWindowFixture {
  TSettingsWindow* settingsWindow = nullptr;

  TSettingsWindow& OpenOn(int key) {
    Open();
    Key(key);
    // dynamic_cast gives null if the main window's settings window is not a TSettingsWindow; the
    // expectation then reports it.
    settingsWindow = dynamic_cast<TSettingsWindow*>(window->SettingsWindow());
    EXPECT_NE(settingsWindow, nullptr);
    EXPECT_TRUE(settingsWindow->isVisible());
    return *settingsWindow;
  }
  template <typename T>
  T* Control(const char* name) {
    // Found by object name; a missing control fails the check and names the control.
    T* w = settingsWindow->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Click(const char* name) {
    QCoreApplication::processEvents();  // a page just shown lays itself out first
    QAbstractButton* button = Control<QAbstractButton>(name);
    // On the box or the circle: a wide button takes clicks on its text part only.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  }
  std::string Written(const char* name) {
    // Settings are saved first, so the value read back is what the window has set by now;
    // "(missing)" shows a key that was never written.
    window->SaveSettings();
    return settings.ReadString(MainSettingsKey(name), "(missing)");
  }
};

TEST_F(SettingsWindowTest, FunctionKeysOpenTheirPages) {
  TSettingsWindow& w = OpenOn(Qt::Key_F6);
  EXPECT_EQ(w.windowTitle(), "Settings");
  EXPECT_EQ(w.Pages()->currentIndex(), SettingsWavPage);
  const std::pair<int, int> keys[] = {{Qt::Key_F5, SettingsMidiPage}, {Qt::Key_F7, SettingsGeneralPage},
                                      {Qt::Key_F8, SettingsPluginsPage}};
  // Each key is sent to the settings window, not the main window, and must still switch the page.
  for (const auto& [key, page] : keys) {
    QTest::keyClick(&w, Qt::Key(key));  // the main window's keys work from here too
    EXPECT_EQ(w.Pages()->currentIndex(), page) << key;
  }
  QStringList tabs;
  for (int i = 0; i < w.Pages()->count(); ++i) tabs << w.Pages()->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"MIDI", "WAV", "General", "Plugins"}));
  // Without devices every list offers "-none-" last.
  for (QComboBox* list : {w.MidiInputBox(), w.MidiOutputBox(), w.SoundOutputBox()})
    EXPECT_EQ(list->itemText(list->count() - 1), "-none-") << list->objectName().toStdString();
  EXPECT_EQ(w.FormatLabel()->text(), "(not opened)");
}

TEST_F(SettingsWindowTest, SlidersSetTheMixingBufferAndDragEachOther) {
  TSettingsWindow& w = OpenOn(Qt::Key_F6);
  TSoundOutput& output = Engine().Output();
  EXPECT_EQ(w.BufferSlider()->Position(), 100);
  EXPECT_EQ(w.AheadSlider()->Position(), 100);
  // The ahead slider raised past the buffer length takes it along.
  for (int i = 0; i < 5; ++i) QTest::keyClick(w.AheadSlider(), Qt::Key_PageDown);
  // Five page steps raise the position from 100 to 150, 10 per step.
  EXPECT_EQ(w.AheadSlider()->Position(), 150);
  EXPECT_EQ(w.BufferSlider()->Position(), 150);
  // 150 ms is 6615 frames, 44.1 frames per millisecond.
  EXPECT_EQ(output.AheadFrames(), 6615);
  EXPECT_EQ(output.BufferLengthFrames(), 6615);
  // 6615 frames hold 11 whole blocks of 576, which is 6336; 12 blocks would be 6912 and too long.
  EXPECT_EQ(Engine().Mixer().MixBlock(), 6336);  // whole blocks of 576 frames
  EXPECT_EQ(Control<QLabel>("BufLLabel")->text(), "Buffer Length (150ms)");
  EXPECT_EQ(Control<QLabel>("AheadBufLabel")->text(), "Ahead Duration (150ms)");
  // The buffer slider lowered below the ahead duration takes it down.
  QTest::keyClick(w.BufferSlider(), Qt::Key_Home);
  EXPECT_EQ(w.AheadSlider()->Position(), 0);
  // At a buffer of 0 the mix block does not drop below one block of 576 frames.
  EXPECT_EQ(Engine().Mixer().MixBlock(), 576);
  QTest::keyClick(w.BufferSlider(), Qt::Key_End);
  // Raising the buffer to its end does not pull the ahead slider up with it.
  EXPECT_EQ(w.AheadSlider()->Position(), 0);
  // 13230 frames is 300 ms at 44.1 frames per millisecond, so End sets the buffer to 300 ms.
  EXPECT_EQ(Written("Buffer Length"), "13230");
  EXPECT_EQ(Written("Ahead Length"), "0");
}

TEST_F(SettingsWindowTest, WavAndMidiChoicesReachTheEngineAndTheSettings) {
  OpenOn(Qt::Key_F6);
  Click("CutRemain");
  EXPECT_EQ(Engine().Renderer().remainder, RemainderCut);
  Click("SurroundBox");
  EXPECT_TRUE(Engine().Mixer().Surround());
  // The key goes to the settings window, which switches to the MIDI page before the bank-select
  // radio button is clicked.
  QTest::keyClick(settingsWindow, Qt::Key_F5);
  ASSERT_EQ(settingsWindow->Pages()->currentIndex(), SettingsMidiPage);
  Click("BankController32");
  EXPECT_EQ(Engine().Sequencer().BankSelectMethod(), BankController32);
  // These are the values stored for the choices clicked above, read back after a save.
  EXPECT_EQ(Written("Rendering Remainder"), "0");
  EXPECT_EQ(Written("Surround"), "1");
  EXPECT_EQ(Written("Bank Select Method"), "1");
}

TEST_F(SettingsWindowTest, GeneralOptionsApplyAtOnce) {
  OpenOn(Qt::Key_F7);
  TChannelRowStack& rows = window->Rows();
  ASSERT_FALSE(rows.LedsAbove());
  Click("LedsOverBox");
  EXPECT_TRUE(rows.LedsAbove());
  Click("MouseUseBox");
  EXPECT_FALSE(rows.UseBothButtons());
  Click("PreviewBox");
  EXPECT_FALSE(Engine().Samples().settings.previewWAV);
  Click("AdjustNameBox");
  EXPECT_FALSE(Engine().Samples().settings.adjustChannelName);
  Click("CloseDSBox");
  // The label uses & to mark its keyboard shortcut letter.
  EXPECT_EQ(Control<QCheckBox>("CloseDSBox")->text(), "Auto close &sound output");
  const QString before = window->Style().Name();
  QComboBox* styles = settingsWindow->StyleBox();
  ASSERT_GE(styles->count(), 2);
  // Picks whichever of the first two entries is not current, so the style is sure to change; it
  // applies at once, with no button pressed.
  styles->setCurrentIndex(styles->currentIndex() == 0 ? 1 : 0);
  EXPECT_NE(window->Style().Name(), before);
  EXPECT_EQ(window->Style().Name(), styles->currentText());
  EXPECT_EQ(Written("LedsOver"), "1");
  EXPECT_EQ(Written("Mouse Use"), "0");
  EXPECT_EQ(Written("Preview WAV"), "0");
  EXPECT_EQ(Written("Adjust Channel Name"), "0");
  EXPECT_EQ(Written("Close DS"), "1");
  // The style is stored by its index in the list, not by its name.
  EXPECT_EQ(Written("Style"), std::to_string(styles->currentIndex()));
}

TEST_F(SettingsWindowTest, AssociationWithoutAFunctionSaysSoAndPluginSwitchIsStored) {
  OpenOn(Qt::Key_F7);
  QString said;
  QTimer answer;
  // Clicking the button opens a modal box and does not return until it is answered, so this timer
  // answers it from inside that box's event loop and stops after the first box.
  QObject::connect(&answer, &QTimer::timeout, [&said, &answer] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      said = box->text();
      box->accept();
      answer.stop();
    }
  });
  answer.start(10);
  Click("AssociateButton");
  EXPECT_TRUE(said.contains("not available")) << said.toStdString();
  QTest::keyClick(settingsWindow, Qt::Key_F8);
  Click("PluginBox");
  EXPECT_TRUE(Engine().Plugin().PluginBoxChecked());
  EXPECT_EQ(Written("Use Plugin"), "1");
}

TEST_F(SettingsWindowTest, UnderrunsAndCpuUsageShowWhileOpen) {
  TSettingsWindow& w = OpenOn(Qt::Key_F6);
  EXPECT_TRUE(w.UsageTimer()->isActive());
  THostMessageEvent underrun(MsgUnderrun, 3);
  // sendEvent delivers the message at once on this thread, so the label shows the count as soon as
  // it returns.
  QCoreApplication::sendEvent(window.get(), &underrun);
  EXPECT_EQ(w.UnderrunsLabel()->text(), "underruns: 3");
  QTest::mouseClick(w.UsageLabel(), Qt::LeftButton);
  EXPECT_EQ(w.UsageTimer()->interval(), TSettingsWindow::kFastUsageMs);
  // Each click on the usage label switches between the fast and slow refresh intervals.
  QTest::mouseClick(w.UsageLabel(), Qt::LeftButton);
  EXPECT_EQ(w.UsageTimer()->interval(), TSettingsWindow::kSlowUsageMs);
  w.hide();
  // Hiding the window stops the usage timer.
  EXPECT_FALSE(w.UsageTimer()->isActive());
}

TEST_F(SettingsWindowTest, ClosingWithNoOutputWarnsAndClosesAnyway) {
  TSettingsWindow& w = OpenOn(Qt::Key_F5);
  TSequencer& seq = Engine().Sequencer();
  // One past the device count selects "-none-". With no sound output either, closing has no output
  // at all.
  seq.SetMidiOutputSelection(Engine().MidiOut().DeviceCount() + 1);  // "-none-", no sound output either
  w.close();
  EXPECT_FALSE(w.isVisible());
  // The scripted dialogs record each warning instead of showing it, and the window closes
  // regardless.
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0], kNoOutputWarning);
  // A MIDI output chosen: nothing to warn about.
  QTest::keyClick(settingsWindow, Qt::Key_F5);
  seq.SetMidiOutputSelection(0);
  w.close();
  // With a MIDI output chosen, the second close adds no warning, so the count stays at one.
  EXPECT_EQ(dialogs.asked.size(), 1u);
}

TEST_F(SettingsWindowTest, AFailedMidiInputBringsTheMidiPageUpUntilClosed) {
  TSettingsWindow& w = OpenOn(Qt::Key_F8);
  w.hide();
  // A failed MIDI input shows the window modally on the MIDI page, even though it was hidden from
  // another page.
  Engine().Sequencer().notify.showDeviceSettings(true);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.isModal());
  EXPECT_EQ(w.Pages()->currentIndex(), SettingsMidiPage);
  w.close();
  // Closing it drops the modality, so a later ordinary opening is modeless.
  EXPECT_FALSE(w.isModal());
  QTest::keyClick(window.get(), Qt::Key_F6);  // shown the usual way, the window is not modal
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isModal());
}

}  // namespace
