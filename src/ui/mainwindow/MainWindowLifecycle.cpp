// Start-up, settings, the posted messages, drops and closing.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "frontend/SettingsWindowRules.h"
#include "ui/controls/ImageButton.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/CaptionBar.h"
#include "ui/services/QtHostLink.h"
#include "ui/mainwindow/ToolDock.h"
#include "ui/panels/RemotePanel.h"
#include "ui/skin/SkinMenuBar.h"

namespace {

// Tool windows keep their place under a section named after them.
void SaveToolWindow(TSettingsStore& store, const TToolWindow& tool) {
  // Each tool's keys sit under its own object name plus a slash, so a tool named X writes
  // X/Visible, X/DockedTo and so on. LoadSettings reads these keys back.
  const std::string section = tool.objectName().toStdString() + "/";
  store.WriteBool(section + "Visible", !tool.isHidden());
  // An empty DockedTo string marks a floating tool. LoadSettings tells this apart from a missing
  // key, which leaves the tool where it was built.
  store.WriteString(section + "DockedTo", tool.Docked() ? tool.Dock()->objectName().toStdString() : std::string());
  store.WriteInteger(section + "DockRow", tool.Docked() ? tool.Dock()->RowOf(&tool) : 0);
  // DockPos is always written as 0, and LoadSettings never reads it.
  store.WriteInteger(section + "DockPos", 0);
  store.WriteInteger(section + "FloatLeft", tool.Docked() ? 0 : tool.x());
  store.WriteInteger(section + "FloatTop", tool.Docked() ? 0 : tool.y());
}

}  // namespace

// Restores the window from stored_ and settings_. ApplyOptions and the tool-window placement come
// after the style load, and LayoutFrame runs last so the frame fits the docks as restored.
void TMainWindow::LoadSettings() {
  if (stored_.hasWindowPosition) {
    move(stored_.windowX, stored_.windowY);
    ClampTop();  // a position from a larger screen still leaves the caption reachable
  }
  remote_->SetScopeStyle(stored_.scopeStyle);
  remote_->SetScopeEnabled(stored_.scopeEnabled);
  // MenuAction results are null-checked, so a missing item text skips that step and does not stop
  // the load.
  if (QAction* leds = MenuAction("&Hide position leds")) leds->setChecked(stored_.minimized);
  engine_->Sequencer().SetClockMode(stored_.useWavOnly ? TClockMode::Wav : TClockMode::Midi);

  const QStringList names = style_.StyleNames();
  // The stored index is used only inside the list's range; otherwise the style's default is taken.
  // For example, a stored 5 with 3 names falls back to DefaultIndex. If that is negative too, the
  // style is loaded by the name "Default".
  int index = stored_.style >= 0 && stored_.style < names.size() ? stored_.style : TStyle::DefaultIndex(names);
  LoadStyle(index >= 0 ? names[index] : QStringLiteral("Default"));

  // RebuildRecentMenu reads the document's recent items, so they must be loaded first.
  document_->LoadRecentFiles(settings_);
  RebuildRecentMenu();
  ApplyOptions();

  // Tool windows where they were left.
  for (TToolWindow* tool : {mainMenuTool_, remoteTool_, hintTool_}) {
    const std::string section = tool->objectName().toStdString() + "/";
    // A missing key means nothing was saved for this tool, and it stays where it was built.
    const auto dockedTo = settings_.ReadString(section + "DockedTo");
    if (!dockedTo) continue;
    const QSignalBlocker quiet(tool);  // the height is fitted below, once
    if (dockedTo->empty()) {
      tool->FloatAt(QPoint(settings_.ReadInteger(section + "FloatLeft", 100), settings_.ReadInteger(section + "FloatTop", 100)));
    } else {
      // Any dock name other than "BottomDock" sends the tool to the top dock.
      TToolDock* dock = *dockedTo == "BottomDock" ? bottomDock_ : topDock_;
      tool->DockTo(dock, settings_.ReadInteger(section + "DockRow", 0));
    }
    // With no saved value, the tool is shown.
    tool->setVisible(settings_.ReadBool(section + "Visible", true));
  }
  // The check follows the hint tool's real visibility after the restore, because ToggleHintPanel
  // compares the two.
  if (QAction* hint = MenuAction("&Hint panel")) hint->setChecked(!hintTool_->isHidden());
  // Menus pop upward only while the main menu tool is docked at the bottom. ToolDockChanged
  // recomputes this whenever docking changes.
  menuBar_->SetPopupUpward(mainMenuTool_->Docked() && mainMenuTool_->Dock()->Side() == TToolDock::Bottom, menuBar_->y());
  LayoutFrame();
}

void TMainWindow::StartDevices() {
  TSequencer& seq = engine_->Sequencer();
  if (options_.openAudio) {
    TSoundOutput& output = engine_->Output();
    const auto names = output.EnumerateOutputDrivers(0);
    // The last entry of the driver names is the no-driver choice. With 3 names, none is 2, and a
    // stored 5 is clamped to 2.
    const int none = static_cast<int>(names.size()) - 1;
    int driver = none;
    if (stored_.dsDriver >= 0) {
      driver = std::min(stored_.dsDriver, none);
    } else {
      // Nothing chosen yet: the system's default output, so that the demo is heard.
      const auto& list = output.Drivers();
      const auto preferred = std::find_if(list.begin(), list.end(), [](const TOutputDriver& d) { return d.isDefault; });
      // With an empty driver list, the choice stays at none. Otherwise the default driver's
      // position is used, or 0 if no driver is marked default.
      if (!list.empty()) driver = preferred != list.end() ? static_cast<int>(preferred - list.begin()) : 0;
    }
    engine_->StartAudio(driver, stored_.bufferLength, stored_.aheadLength);
  }
  engine_->UsePlugin(stored_.usePlugin);
  if (options_.openMidi) {
    // The output list has one entry per device plus "-none-". The -2 case is passed on as its own
    // flag.
    const int outputEntries = static_cast<int>(engine_->MidiOut().DeviceNames().size()) + 1;  // and "-none-"
    seq.SetMidiOutputSelection(MidiOutputListIndex(stored_.outputDevice, stored_.outputDevice == -2, outputEntries));
    seq.OpenMidiOutput();
    const int inputNone = static_cast<int>(engine_->MidiIn().DeviceNames().size());
    // A negative stored input picks inputNone, the index just past the last device; larger values
    // are clamped to it. With 2 inputs, a stored 7 becomes 2.
    seq.SetMidiInputSelection(stored_.inputDevice < 0 ? inputNone : std::min(stored_.inputDevice, inputNone));
    // SyncOptionClick toggles the option, so it is called only when the stored value and the
    // current state differ.
    if (stored_.syncToInput != seq.MidiSync()) seq.SyncOptionClick();
  }
  ShowClockMode();
  // The modified flag is cleared here, so the start-up steps above do not count as edits.
  engine_->Song().SetModified(false);
  if (options_.loadDefaultLoop) document_->NewLoop();
  // Nothing would be heard: the settings window comes up once the main window is shown.
  if (options_.openAudio && options_.openMidi && NoOutputChosen(*engine_))
    QTimer::singleShot(0, this, [this] { ShowSettings(SettingsMidiPage); });
}

void TMainWindow::StartTimers() {
  remote_->StartScopeTimer();
  // Each change of the application state re-runs FollowApplicationFocus.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { FollowApplicationFocus(); });
}

// "Auto close sound output": the sound device is let go while another program has the
// focus. Never while a render runs: it holds the song lock and waits for this thread, and
// shutting the output takes that lock. The render's end calls this again.
void TMainWindow::FollowApplicationFocus() {
  // closing_ keeps the output shut once closeEvent has shut it.
  if (!options_.openAudio || closing_ || engine_->Renderer().Running()) return;
  const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
  // outputShutForFocus_ pairs each shut with one reopen. closeDS decides only whether the output
  // is shut; a shut output is always reopened when the program is active again.
  if (active && outputShutForFocus_) {
    engine_->Output().ReopenOutput();
    outputShutForFocus_ = false;
  } else if (!active && !outputShutForFocus_ && stored_.closeDS) {
    engine_->Output().ShutOutput();
    outputShutForFocus_ = true;
  }
}

void TMainWindow::FirstActivation() {
  // The flag makes this run once, so the loops in options_.loops load only on the first
  // activation.
  if (!firstActivation_) return;
  firstActivation_ = false;
  for (const QString& loop : options_.loops) document_->LoadLoop(loop.toStdString());
}

void TMainWindow::SaveSettings() {
  TSequencer& seq = engine_->Sequencer();
  stored_.windowX = x();
  stored_.windowY = y();
  stored_.useWavOnly = seq.WavMode();
  stored_.scopeStyle = remote_->ScopeStyle();
  // The saved values are copied from live state into stored_ first, and then stored_ is written as
  // a whole.
  stored_.minimized = MenuAction("&Hide position leds")->isChecked();
  stored_.scopeEnabled = remote_->ScopeEnabled();
  stored_.syncToInput = seq.MidiSync();
  const int styleIndex = static_cast<int>(style_.StyleNames().indexOf(style_.Name()));
  // If the current style name is not in the list, the stored index keeps its old value.
  if (styleIndex >= 0) stored_.style = styleIndex;
  stored_.usePlugin = engine_->Plugin().PluginBoxChecked();
  if (options_.openMidi) {
    stored_.inputDevice = seq.MidiInputSelection();
    // Stored as the selection minus one. StartDevices turns this back into a list index through
    // MidiOutputListIndex.
    stored_.outputDevice = seq.MidiOutputSelection() - 1;
  }
  if (options_.openAudio) {
    const TSoundOutput& output = engine_->Output();
    stored_.dsDriver = output.SelectedDriver();
    stored_.bufferLength = output.BufferLengthFrames();
    stored_.aheadLength = output.AheadFrames();
  }
  stored_.bankSelectMethod = seq.BankSelectMethod();
  stored_.renderingRemainder = engine_->Renderer().remainder;
  stored_.surround = engine_->Mixer().Surround();
  stored_.adjustChannelName = engine_->Samples().settings.adjustChannelName;
  stored_.previewWav = engine_->Samples().settings.previewWAV;
  stored_.Save(settings_);
  document_->SaveRecentFiles(settings_);
  for (TToolWindow* tool : {mainMenuTool_, remoteTool_, hintTool_}) SaveToolWindow(settings_, *tool);
  SaveSideWindowSettings();
}

void TMainWindow::closeEvent(QCloseEvent* e) {
  // Once closing_ is set, a second close request is accepted at once.
  if (closing_) {
    e->accept();
    return;
  }
  // Cancel (or a save that failed) keeps everything running.
  if (document_->AskSaveChanges() == TDialogAnswer::Cancel) {
    e->ignore();
    return;
  }
  TSequencer& seq = engine_->Sequencer();
  // A held start button is released, and its click is replayed, so the transport stops before the
  // output is shut.
  if (seq.StartButtonDown()) {
    seq.SetStartButtonDown(false);
    seq.StartButtonClick(TSender::StartButton);
    remote_->ShowStartButton(false);
  }
  engine_->Output().ShutOutput();
  remote_->StopScopeTimer();
  // Setting closing_ before SaveSettings and the device closing means FollowApplicationFocus can
  // no longer reopen the output while the window goes down.
  closing_ = true;
  SaveSettings();
  seq.CloseMidiInput();
  engine_->MidiOut().Close();
  engine_->Plugin().UnloadDspLibrary();
  // (The companion sample editor's window is asked to close here once the link exists.)
  if (settingsWindow_) settingsWindow_->hide();
  // Floating tool windows are separate top-level windows, so they are hidden here. Docked tools go
  // with the main window.
  for (TToolWindow* tool : {mainMenuTool_, remoteTool_, hintTool_})
    if (!tool->Docked()) tool->hide();
  e->accept();
}

void TMainWindow::PostedMessage(int type, intptr_t param) {
  // Unknown message types are ignored.
  switch (type) {
    case MsgPosition: engine_->Sequencer().HandlePositionMessage(); break;
    case MsgTransport: engine_->Sequencer().HandleTransportMessage(param); break;
    case MsgUnderrun:
      if (settingsWindow_) settingsWindow_->ShowUnderruns(static_cast<int>(param));
      // The output is told the underrun was shown even when there is no settings window to display
      // the count.
      engine_->Output().UnderrunShown();
      break;
    case MsgCompanion:
      if (param == 0) {
        ShowHint("Sondero opened");
        if (tools_) tools_->CompanionOpened();
      }
      break;
    default: break;
  }
}

void TMainWindow::DropFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  const QString first = files.front();
  // Only the first dropped file counts. Its suffix is upper-cased before the compare, so "a.txp"
  // and "A.TXP" are both accepted; any other file is ignored silently.
  if (QFileInfo(first).suffix().toUpper() != "TXP") return;
  // The dropped loop replaces this one: unsaved changes are asked about first.
  if (document_->AskSaveChanges() == TDialogAnswer::Cancel) return;
  document_->LoadLoop(first.toStdString());
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* e) {
  // Any URL drag is accepted here. The filtering happens in dropEvent and DropFiles.
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* e) {
  QStringList files;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  DropFiles(files);
  e->acceptProposedAction();
}
