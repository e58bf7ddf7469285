// The main window: building the frame and binding the engine's notifications.
#include "ui/mainwindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusTipEvent>

#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/UiHelpers.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/panels/CaptionBar.h"
#include "ui/mainwindow/ToolDock.h"
#include "ui/panels/HintBar.h"
#include "ui/panels/RemotePanel.h"
#include "ui/services/QtHostLink.h"
#include "ui/skin/CaptionButtons.h"
#include "ui/skin/SkinMenuBar.h"
#include "ui/skin/WallpaperPanel.h"

namespace {
// The window's background colour, converted by ToQColor for the palette below.
constexpr uint32_t kFormColour = 4210752;
// Height of the main menu panel, set in BuildFrame.
constexpr int kMenuLineHeight = 27;
// Width of a side panel whose wallpaper has no picture; LayoutFrame uses it.
constexpr int kSideWidth = 3;
}  // namespace

// ---------------------------------------------------------------- building

TMainWindow::TMainWindow(const TMainWindowOptions& options, THostLink& host, TDialogService& dialogs,
                         TSettingsStore& settings)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      options_(options),
      host_(host),
      dialogs_(dialogs),
      settings_(settings),
      engine_(std::make_unique<TEngine>(host, dialogs)),
      document_(std::make_unique<TLoopDocument>(*engine_)),
      style_(options.appFolder) {
  setObjectName("TamborixMainForm");
  setWindowTitle("Tamborix");
  setAcceptDrops(true);
  wayland_ = QGuiApplication::platformName().startsWith("wayland");
  if (options.topmost) setWindowFlag(Qt::WindowStaysOnTopHint);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(kFormColour));
  setPalette(pal);
  setAutoFillBackground(true);
  // An empty folder option leaves the engine's own folder in place.
  if (!options.appFolder.isEmpty()) engine_->SetAppFolder(options.appFolder.toStdString());
  if (!options.loopsFolder.isEmpty()) engine_->SetLoopsFolder(options.loopsFolder.toStdString());

  // The stored settings are read first, because BuildRows and FitHeightToRows take their flags
  // from stored_.
  stored_.Load(settings_);
  // BuildFrame creates the remote panel and hint bar that BuildDocks wraps in tool windows. The
  // menu must exist before Relayout reads its "&Hide position leds" item. BuildStyleTargets needs
  // the rows' back panel.
  BuildFrame();
  BuildMenu();
  BuildDocks();
  // The window's handlers go in before the rows chain theirs onto the same notifications.
  BindEngine();
  BuildRows();
  BuildSideWindows();
  BuildStyleTargets();
  // The initial song is created only after every notification is bound, so its changes reach the
  // window and the rows.
  engine_->CreateInitialSong();
  LoadSettings();
  StartDevices();
  Relayout();
  // The start height is the full height for the rows, and no earlier height is kept for
  // ToggleHeight to restore.
  SetWindowHeight(Heights().full);
  restoreHeight_ = 0;
  // The application-wide filter is what lets the window see keys of all its windows before their
  // controls.
  qApp->installEventFilter(this);
}

TMainWindow::~TMainWindow() {
  // The filter goes first, so no event reaches the window while it is half torn down.
  qApp->removeEventFilter(this);
  remote_->StopScopeTimer();
  // The rows and panels use the engine: they go while it still exists.
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  // Emptying the engine's and document's callbacks keeps them from calling into this deleted
  // window while the engine and document are destroyed.
  engine_->Sequencer().notify = {};
  engine_->Edit().notify = {};
  engine_->Song().notify = {};
  document_->hooks = {};
}

void TMainWindow::BuildFrame() {
  // The window is four pixels wider than the panel; setClientWidth in BuildStyleTargets keeps the
  // same margin.
  const int w = kPanelWidth + 4;
  // The height of 300 is temporary; the constructor sets the real one through SetWindowHeight.
  resize(w, 300);
  captionPic_ = new TCaptionBar("Tamborix", this);
  captionPic_->resize(w, kCaptionHeight);
  closeIconZone_ = captionPic_->Icon();
  captionLabel_ = captionPic_->Label();

  leftSideWP_ = new TWallpaperPanel(this);
  leftSideWP_->setObjectName("LeftSideWP");
  rightSideWP_ = new TWallpaperPanel(this);
  rightSideWP_->setObjectName("RightSideWP");

  mainMenuPic_ = new TWallpaperPanel(this);
  mainMenuPic_->setObjectName("MainMenuPic");
  mainMenuPic_->resize(kPanelWidth, kMenuLineHeight);
  remote_ = new TRemotePanel(*engine_, style_, this);
  hintBar_ = new THintBar(this);
  connect(remote_, &TRemotePanel::Hint, this, &TMainWindow::ShowHint);
  connect(remote_, &TRemotePanel::EditorButtonClicked, this, &TMainWindow::EditorButtonClicked);
  // The playlist request is served by triggering the menu item found by its text.
  connect(remote_, &TRemotePanel::PlaylistRequested, this, [this] { MenuAction("&Loop playlist")->trigger(); });

}

void TMainWindow::BuildRows() {
  rows_ = new TChannelRowStack(*engine_, style_, this);
  rows_->setObjectName("GridsBox");
  rows_->SetHideLeds(stored_.minimized);
  rows_->SetEasyMove(stored_.easyMove);
  rows_->SetUseBothButtons(stored_.mouseUse);
  rows_->SetLedsAbove(stored_.ledsOver);
  // Lowering the rows below the left side panel keeps the side wallpaper drawn over the rows where
  // they overlap.
  rows_->stackUnder(leftSideWP_);
  connect(rows_, &TChannelRowStack::HintText, this, &TMainWindow::ShowHint);
  connect(rows_, &TChannelRowStack::RowsLaidOut, this, &TMainWindow::FitHeightToRows);
  connect(rows_, &TChannelRowStack::MoveWindowBy, this, [this](QPoint delta) { MoveWindowTo(pos() + delta); });
  connect(rows_, &TChannelRowStack::BackgroundDoubleClicked, this, &TMainWindow::ToggleHeight);
  // A loop asked for by the rows goes through the same path as a dropped file.
  connect(rows_, &TChannelRowStack::OpenLoopRequested, this, [this](const QString& file) { DropFiles({file}); });
  connect(rows_, &TChannelRowStack::HumanizeRequested, this, &TMainWindow::AskHumanize);
  connect(remote_, &TRemotePanel::WheelModeChanged, rows_, &TChannelRowStack::SetWheelMode);
  BuildStepEditing();
  // Now that rows_ exists, LayoutFrame gives the rows their geometry.
  LayoutFrame();
}

void TMainWindow::BuildDocks() {
  topDock_ = new TToolDock(TToolDock::Top, this);
  bottomDock_ = new TToolDock(TToolDock::Bottom, this);
  mainMenuTool_ = new TToolWindow("Size bar", mainMenuPic_, this);
  mainMenuTool_->setObjectName("MainMenuToolWindow");
  remoteTool_ = new TToolWindow("Remote control", remote_, this);
  remoteTool_->setObjectName("MenuToolWindow");
  hintTool_ = new TToolWindow("Size bar", hintBar_, this);
  hintTool_->setObjectName("BottomToolWindow");
  for (TToolWindow* tool : {mainMenuTool_, remoteTool_, hintTool_}) {
    tool->SetDocks({topDock_, bottomDock_});
    connect(tool, &TToolWindow::DockChanged, this,
            [this, tool](bool wasDocked, bool isDocked) { ToolDockChanged(tool, wasDocked, isDocked); });
  }
  // Docking at start-up is no change of the window's height.
  const QSignalBlocker a(mainMenuTool_), b(remoteTool_), c(hintTool_);
  // The indexes give the order within the top dock: the menu panel first, then the remote panel.
  mainMenuTool_->DockTo(topDock_, 0);
  remoteTool_->DockTo(topDock_, 1);
  hintTool_->DockTo(bottomDock_, 0);
  for (TToolDock* dock : {topDock_, bottomDock_}) connect(dock, &TToolDock::LayoutChanged, this, &TMainWindow::LayoutFrame);
  // rows_ does not exist yet, so this lays out only the caption, docks and sides.
  LayoutFrame();
}

// The style service calls these targets and callbacks while loading a style.
void TMainWindow::BuildStyleTargets() {
  targets_.window = this;
  captionPic_->AddStyleTargets(targets_);
  targets_.mainMenuPic = mainMenuPic_;
  targets_.backWP = rows_->BackPanel();
  targets_.leftSideWP = leftSideWP_;
  targets_.rightSideWP = rightSideWP_;
  targets_.menuBar = menuBar_;
  remote_->AddStyleTargets(targets_);
  hintBar_->AddStyleTargets(targets_);
  targets_.namedControls.push_back(menuBar_);
  targets_.isActive = [this] { return isActiveWindow(); };
  targets_.setClientWidth = [this](int panelWidth) { resize(panelWidth + 4, height()); };
  targets_.playStartSound = [this](const QString& path) {
    // The style's start sound plays only while the sound output is open.
    if (engine_->Output().IsOpen()) engine_->Samples().PreviewFile(path.toStdString());
  };
  targets_.clampHeight = [this] { SetWindowHeight(height()); };
  // After a style loads, the remote panel, the tool windows and the rows take its sizes, and then
  // the rows and window height are redone.
  targets_.afterLoad = [this] {
    remote_->StyleLoaded();
    for (TToolWindow* tool : {mainMenuTool_, remoteTool_, hintTool_}) tool->PanelResized();
    rows_->StyleChanged();
    Relayout();
  };
}

void TMainWindow::LayoutFrame() {
  // LayoutFrame returns until both docks exist, since BuildFrame runs before BuildDocks.
  if (!topDock_ || !bottomDock_) return;
  const int w = width();
  captionPic_->resize(w, captionPic_->height());
  const int top = kCaptionHeight;
  topDock_->setGeometry(0, top, w, topDock_->DockHeight());
  const int bottomHeight = bottomDock_->DockHeight();
  bottomDock_->setGeometry(0, height() - bottomHeight, w, bottomHeight);
  // With the caption at 22, a top dock of 60, a bottom dock of 20 and a window height of 300, the
  // area between the docks starts at 82 and is 198 high.
  const int areaTop = top + topDock_->height();
  const int areaHeight = std::max(0, height() - areaTop - bottomHeight);
  // A side's width comes from its wallpaper picture, or kSideWidth when it has none.
  const int left = leftSideWP_->Wallpaper().isNull() ? kSideWidth : leftSideWP_->Wallpaper().width();
  const int right = rightSideWP_->Wallpaper().isNull() ? kSideWidth : rightSideWP_->Wallpaper().width();
  leftSideWP_->setGeometry(0, areaTop, left, areaHeight);
  rightSideWP_->setGeometry(w - right, areaTop, right, areaHeight);
  // The rows fill the width between the two sides, and the width never goes below zero.
  if (rows_) rows_->setGeometry(left, areaTop, std::max(0, w - left - right), areaHeight);
}

TWindowHeights TMainWindow::Heights() const {
  // The rolled-up height uses only the caption and docks; the full height places the rows' bottom
  // below the caption and top dock and adds the bottom dock.
  return {RolledUpHeight(kCaptionHeight, topDock_->DockHeight(), bottomDock_->DockHeight()),
          FullHeight(rows_->RowsBottom(), kCaptionHeight + topDock_->DockHeight(), bottomDock_->DockHeight())};
}

void TMainWindow::SetWindowHeight(int wanted) {
  const int h = ClampWindowHeight(wanted, Heights());
  // Resizing only when the clamped height differs avoids an extra resizeEvent and relayout.
  if (h != height()) resize(width(), h);
}

void TMainWindow::ToggleHeight() {
  const QScreen* screen = this->screen();
  // Without a screen, 1024 stands in as the screen height, here and in ClampTop.
  const int screenHeight = screen ? screen->geometry().height() : 1024;
  const THeightToggle next = ::ToggleHeight(height(), restoreHeight_, screenHeight, Heights());
  // The toggle returns both the new height and the height to go back to on the next toggle.
  restoreHeight_ = next.restoreHeight;
  SetWindowHeight(next.height);
  // After a height change the window's top is clamped so the window stays reachable on the screen.
  ClampTop();
}

void TMainWindow::ClampTop() {
  const QScreen* screen = this->screen();
  const int screenHeight = screen ? screen->geometry().height() : 1024;
  const int top = ClampWindowTop(y(), height(), screenHeight, kCaptionHeight);
  if (top != y()) move(x(), top);
}

void TMainWindow::Relayout() {
  // LED hiding always follows the checked state of the menu item.
  rows_->SetHideLeds(MenuAction("&Hide position leds")->isChecked());
  rows_->SyncRows();  // lays the rows out, and FitHeightToRows follows
}

void TMainWindow::FitHeightToRows() {
  LayoutFrame();
  const TWindowHeights h = Heights();
  // At or below the rolled-up height, the window counts as rolled up and stays that way.
  const bool rolledUp = height() <= h.rolledUp;
  // With autoMaximize the window grows to the full height; without it the window only shrinks. For
  // example, with a full height of 400, 500 becomes 400, while 300 stays 300.
  if (stored_.autoMaximize && !rolledUp)
    SetWindowHeight(h.full);
  else
    SetWindowHeight(std::min(height(), h.full));

}

void TMainWindow::LoadStyle(const QString& name) {
  style_.Load(name, targets_);
  update();
}

void TMainWindow::ShowHint(const QString& text) { hintBar_->ShowHint(text); }

QString TMainWindow::CaptionText() const { return captionLabel_->text(); }

QAction* TMainWindow::MenuAction(const QString& text) const {
  // Before BuildMenu has run there is no menu, and every lookup returns null.
  if (!mainMenu_) return nullptr;
  // The lambda is held in a std::function so it can call itself on submenus. The search is
  // depth-first and returns the first item whose text, ampersands included, matches exactly.
  std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
    for (QAction* a : menu->actions()) {
      if (a->text() == text) return a;
      if (a->menu())
        if (QAction* found = find(a->menu())) return found;
    }
    return nullptr;
  };
  return find(mainMenu_);
}

void TMainWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutFrame();
  // This is the same call KeyUp makes when K or Shift is released.
  EditorButtonClicked(false, false);
}

void TMainWindow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange) {
    style_.ShowTitle(targets_, isActiveWindow());
    // FirstActivation runs on an activation only while firstActivation_ is still set.
    if (isActiveWindow() && firstActivation_) FirstActivation();
  }
  QWidget::changeEvent(e);
}

void TMainWindow::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // The step editor is placed again whenever the window moves.
  PlaceStepEditor();
}

// ---------------------------------------------------------------- engine notifications

void TMainWindow::BindEngine() {
  TSequencer& sequencer = engine_->Sequencer();
  sequencer.notify.startButtonChanged = [this](bool down) { remote_->ShowStartButton(down); };
  sequencer.notify.tempoShown = [this](int bpm) { remote_->ShowTempo(bpm); };
  sequencer.notify.clockModeChanged = [this] { ShowClockMode(); };
  sequencer.notify.showDeviceSettings = [this](bool midiPage) {
    // Without a settings window supplied by the program, the request ends in NotAvailable.
    if (settingsWindow_)
      settingsWindow_->ShowForFailedDevice(midiPage);
    else
      NotAvailable("The settings window");
  };
  TEditCommands& edit = engine_->Edit();
  edit.notify.patternShown = [this](int pattern) { remote_->ShowPattern(pattern); };
  edit.notify.pasteEnabled = [this](bool on) {
    // The paste state is ignored while the menu has no "&Paste" item.
    if (QAction* paste = MenuAction("&Paste")) paste->setEnabled(on);
  };
  engine_->Samples().ui.showHint = [this](const std::string& text) { ShowHint(QString::fromStdString(text)); };
  engine_->Samples().ui.updateMainWindow = [this] { Relayout(); };

  TLoopDocumentHooks& hooks = document_->hooks;
  // The rows stop painting while a loop replaces the channels one by one.
  // The rows are built once for the loaded channels, not again for every channel the file
  // adds or names (64 channels would lay the rows out 64 times over).
  hooks.beforeLoad = [this] {
    rows_->setUpdatesEnabled(false);
    // The wait cursor is pushed here and popped in afterLoad, so the two hooks must come in pairs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TSongNotifications& song = engine_->Song().notify;
    // std::exchange takes the handlers out and leaves null in their place. While the file adds
    // channels one by one, the list and per-channel changes then reach no one.
    heldChannelListChanged_ = std::exchange(song.channelListChanged, nullptr);
    heldChannelChanged_ = std::exchange(song.channelChanged, nullptr);
  };
  // The document has applied the loop to the engine already; the controls follow.
  hooks.afterLoad = [this](bool) {
    TSongNotifications& song = engine_->Song().notify;
    song.channelListChanged = std::move(heldChannelListChanged_);
    song.channelChanged = std::move(heldChannelChanged_);
    // Only the list handler is called, once; the per-channel handler is only put back.
    if (song.channelListChanged) song.channelListChanged();  // once, for everything that follows the list
    rows_->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    remote_->ShowSongValues();
    Relayout();
  };
  hooks.afterReset = [this] {
    // A reset song starts its playlist at position 0 with the master filter reset, and "&Collect
    // Samples..." is disabled.
    engine_->Sequencer().SetPlaylistPosition(0);
    engine_->Mixer().ResetMasterFilter();
    remote_->ShowSongValues();
    if (QAction* collect = MenuAction("&Collect Samples...")) collect->setEnabled(false);
  };
  hooks.relayout = [this] { Relayout(); };
  hooks.showHint = [this](const std::string& text) { ShowHint(QString::fromStdString(text)); };
  hooks.captionChanged = [this](const std::string& caption) {
    // An empty caption falls back to "Tamborix". The window title is set too, since tools find the
    // window by its caption text.
    const QString text = caption.empty() ? QStringLiteral("Tamborix") : QString::fromStdString(caption);
    captionLabel_->setText(text);
    setWindowTitle(text);
  };
  hooks.recentFilesChanged = [this] { RebuildRecentMenu(); };
}

// ---------------------------------------------------------------- events

bool TMainWindow::event(QEvent* e) {
  const int type = e->type();
  if (const THostMessageEvent* message = THostMessageEvent::From(e)) {
    // The message number passed on is the event's type, which TPostedMessageEvent sets from the
    // engine's message.
    PostedMessage(type, message->Param());
    return true;
  }
  if (e->type() == QEvent::StatusTip) {
    // Leaving a control sends an empty tip; the last text stays readable.
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (!tip.isEmpty()) ShowHint(tip);
    return true;
  }
  // A double-click on the frame toggles the height, just like a double-click on the rows'
  // background.
  if (e->type() == QEvent::NonClientAreaMouseButtonDblClick) {
    ToggleHeight();
    return true;
  }
  return QWidget::event(e);
}
