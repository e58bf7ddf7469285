// The windows the main window opens from its View, Edit and Options menus: the playlist,
// the dots window, the humanize dialog and the settings window. The program supplies them;
// without one the command says so in the hint bar.
#include <QAction>

#include "engine/Engine.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/panels/RemotePanel.h"

// Call after BuildMenu: the tools take toolsMenu_, side windows copy the window's actions, and
// MenuAction looks up the View items. release() gives up ownership. tools_ and loopInfo_ are
// parented to this window here; the playlist, dots and settings windows are not.
void TMainWindow::BuildSideWindows() {
  TSideWindowHost host;
  host.engine = engine_.get();
  host.settings = &settings_;
  host.mainWindow = this;
  host.showHint = [this](const QString& text) { ShowHint(text); };
  // These callbacks read stored_ each time they are called, so later option changes are seen.
  host.useBothButtons = [this] { return stored_.mouseUse; };
  host.autoArrange = [this] { return stored_.autoArrange; };
  host.document = document_.get();
  host.appFolder = options_.appFolder;
  host.options = &stored_;
  host.styleNames = [this] { return style_.StyleNames(); };
  // Gives -1 when the current style is not in the list.
  host.styleIndex = [this] { return static_cast<int>(style_.StyleNames().indexOf(style_.Name())); };
  host.selectStyle = [this](int index) { SelectStyle(index); };
  host.optionsChanged = [this] { ApplyOptions(); };
  const TSideWindowMakers& makers = options_.windows;
  host.associateLoopFiles = makers.associateLoopFiles;
  if (makers.playlist) playlistWindow_ = makers.playlist(host).release();
  if (makers.dots) dotsWindow_ = makers.dots(host).release();
  if (makers.tools) (tools_ = makers.tools(host, toolsMenu_).release())->setParent(this);
  if (makers.loopInfo) (loopInfo_ = makers.loopInfo(host).release())->setParent(this);
  if (makers.settings) {
    settingsWindow_ = makers.settings(host).release();
    // addActions copies the actions present now. Actions added to the main window later are not
    // passed on.
    settingsWindow_->addActions(actions());
  }
  const std::pair<TSideWindow*, const char*> items[] = {{playlistWindow_, "&Loop playlist"},
                                                        {dotsWindow_, "&Dots window"}};
  for (const auto& [window, item] : items) {
    if (!window) continue;
    // The menu's shortcuts work while the window is active too.
    window->addActions(actions());
    // Closing the window by hand unchecks its View item, so the item's check stays in step with
    // the window.
    connect(window, &TSideWindow::ClosedByUser, this, [this, text = QString(item)] { MenuAction(text)->setChecked(false); });
  }
  connect(remote_, &TRemotePanel::ScopeTicked, this, [this] {
    // Dots are ticked with the scope timer only while their window is visible.
    if (dotsWindow_ && dotsWindow_->isVisible()) dotsWindow_->Tick();
  });
  connect(rows_, &TChannelRowStack::RowsLaidOut, this, [this] {
    for (TSideWindow* w : {playlistWindow_, dotsWindow_})
      if (w) w->ChannelsChanged();
  });
}

// Qt has already flipped the item's check by the time this runs, so the window follows it. Without
// a window, the check is put back off.
void TMainWindow::SideWindowCommand(TSideWindow* window, const QString& item, const QString& name) {
  QAction* action = MenuAction(item);
  if (!window) {
    action->setChecked(false);
    NotAvailable(name);
    return;
  }
  window->setVisible(action->isChecked());
  if (window->isVisible()) window->raise();
}

void TMainWindow::AskHumanize() {
  if (!options_.windows.humanize) {
    NotAvailable("The humanize dialog");
    return;
  }
  TEditCommands& edit = engine_->Edit();
  // A false result from the dialog applies nothing and leaves the song unmodified.
  if (!options_.windows.humanize(this, edit.humanize)) return;
  edit.Humanize();
  engine_->Song().SetModified();
}

bool TMainWindow::IsSideWindow(const QWidget* window) const {
  // A null window never matches, even when some members are null.
  return window && (window == playlistWindow_ || window == dotsWindow_ || window == settingsWindow_);
}

void TMainWindow::ShowSettings(int page) {
  if (settingsWindow_)
    settingsWindow_->ShowPage(page);
  else
    NotAvailable("The settings window");
}

// Pushes stored_ into the rows, the sample loader, the sequencer, the renderer and the mixer. It
// runs at load and whenever the settings window reports changed options.
void TMainWindow::ApplyOptions() {
  rows_->SetEasyMove(stored_.easyMove);
  rows_->SetUseBothButtons(stored_.mouseUse);
  rows_->SetLedsAbove(stored_.ledsOver);  // re-lays the rows when it changed
  TSampleSettings& samples = engine_->Samples().settings;
  samples.adjustChannelName = stored_.adjustChannelName;
  samples.previewWAV = stored_.previewWav;
  engine_->Sequencer().SetBankSelectMethod(stored_.bankSelectMethod);
  engine_->Renderer().remainder = stored_.renderingRemainder;
  engine_->Mixer().SetSurround(stored_.surround);
}

void TMainWindow::SelectStyle(int index) {
  const QStringList names = style_.StyleNames();
  // An index out of range, or the current style's name, changes nothing.
  if (index < 0 || index >= names.size() || names[index] == style_.Name()) return;
  // The channel settings window is laid out for the old style's pictures.
  emit rows_->HideChannelSettingsRequested();
  LoadStyle(names[index]);
}

void TMainWindow::SaveSideWindowSettings() {
  for (TSideWindow* w : {playlistWindow_, dotsWindow_})
    if (w) w->SaveSettings();
  // Each side window and the tools write their own settings. SaveSettings calls this last.
  if (tools_) tools_->SaveSettings();
}
