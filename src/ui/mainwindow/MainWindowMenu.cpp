// The main window's menu: every item, its shortcut and the command it runs.
#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QUrl>

#include "engine/Engine.h"
#include "formats/MidiFile.h"
#include "frontend/LabelTexts.h"
#include "frontend/ChannelCommands.h"
#include "frontend/FileDialogs.h"
#include "frontend/LoopDocument.h"
#include "frontend/SettingsWindowRules.h"
#include "ui/controls/ImageButton.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/ToolDock.h"
#include "ui/panels/HintBar.h"
#include "ui/panels/RemotePanel.h"
#include "ui/skin/SkinMenuBar.h"
#include "ui/services/MidiClipboard.h"
#include "ui/skin/WallpaperPanel.h"

namespace {

// Adds one menu item. The shortcut text is parsed as a portable key sequence. The status tip
// becomes a hint through the hovered connection made in BuildMenu. The menu is the connection's
// context, so the lambda and its moved-in command go away with the menu.
QAction* Item(QMenu* menu, const char* text, const char* shortcut, std::function<void()> run, const char* hint = nullptr) {
  QAction* a = menu->addAction(QString::fromUtf8(text));
  if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  if (hint) a->setStatusTip(QString::fromUtf8(hint));
  QObject::connect(a, &QAction::triggered, menu, [run = std::move(run)] { run(); });
  return a;
}

// Same as Item, but checkable and with a starting state. Check items take no hint.
QAction* Check(QMenu* menu, const char* text, const char* shortcut, std::function<void()> run, bool checked = false) {
  QAction* a = Item(menu, text, shortcut, std::move(run));
  a->setCheckable(true);
  a->setChecked(checked);
  return a;
}

}  // namespace

// For example, "The help" gives "The help is not available yet".
void TMainWindow::NotAvailable(const QString& what) { ShowHint(what + " is not available yet"); }

// Item texts double as keys: MenuAction finds items by text in LoadSettings, SaveSettings,
// ShowClockMode, ToggleHintPanel and SideWindowCommand, so renaming an item means changing those
// lookups too. The lambdas hold references to doc, edit and seq, which must outlive the menu.
void TMainWindow::BuildMenu() {
  mainMenu_ = new QMenu(this);
  mainMenu_->setObjectName("MainMenu");
  TLoopDocument& doc = *document_;
  TEditCommands& edit = engine_->Edit();
  TSequencer& seq = engine_->Sequencer();

  fileMenu_ = mainMenu_->addMenu("&File");
  QMenu* file = fileMenu_;
  Item(file, "&New", nullptr, [&doc] { doc.NewLoop(); });
  Item(file, "&Open...", "Ctrl+O", [&doc] { doc.OpenClick(); });
  Item(file, "&Save", "Ctrl+S", [&doc] { doc.SaveClick(); });
  Item(file, "Save &as...", nullptr, [&doc] { doc.SaveAsClick(); });
  Item(file, "Export &MIDI...", "Ctrl+M", [this] { ExportMidiFile(); });
  QAction* collect = Item(file, "&Collect Samples...", nullptr, [this] { CollectSamples(); }, "Gather all the used samples");
  // Collect starts disabled. The sample loader enables and disables it through the callback, which
  // holds the action pointer.
  collect->setEnabled(false);
  engine_->Samples().ui.collectSamplesEnabled = [collect](bool on) { collect->setEnabled(on); };
  Item(file, "Render &WAV...", "Ctrl+W", [this] { RenderWav(); });
  // Exit goes through close(), so closeEvent still asks about unsaved changes.
  Item(file, "E&xit", nullptr, [this] { close(); });
  // The recent files are appended after this separator, at the end of File. RebuildRecentMenu
  // shows the separator only when there is at least one recent file.
  recentSeparator_ = file->addSeparator();
  recentSeparator_->setVisible(false);

  QMenu* editMenu = mainMenu_->addMenu("&Edit");
  Item(editMenu, "Cu&t", "Ctrl+X", [&edit] { edit.Cut(); });
  Item(editMenu, "&Copy", "Ctrl+C", [&edit] { edit.Copy(); });
  // Paste is created disabled, and nothing in this menu code enables it.
  Item(editMenu, "&Paste", "Ctrl+V", [&edit] { edit.Paste(); })->setEnabled(false);
  Item(editMenu, "Select &all", "F3", [&edit] { edit.SelectAll(); });
  Item(editMenu, "&Shift left", "Alt+L", [&edit] { edit.ShiftLeft(); });
  Item(editMenu, "Shi&ft right", "Alt+R", [&edit] { edit.ShiftRight(); });
  Item(editMenu, "&Random", "Ctrl+R", [&edit] { edit.Random(); });
  Item(editMenu, "&Humanize", "Alt+H", [this] { AskHumanize(); });
  Item(editMenu, "E&xport pattern to clipboard", "Ctrl+P", [this] { ExportMidiToClipboard(false); });
  Item(editMenu, "Export l&oop to clipboard", "Ctrl+Q", [this] { ExportMidiToClipboard(true); });
  Item(editMenu, "&Insert pattern in playlist", "Ctrl+I", [this] {
    // The playlist is told whether its window is currently shown.
    engine_->Playlist().InsertPatternInPlaylist(playlistWindow_ && playlistWindow_->isVisible());
    engine_->Song().SetModified();
  });

  QMenu* channels = mainMenu_->addMenu("&Channels");
  Item(channels, "&Add one", "Ctrl+D", [this] { AddChannel(); });
  Item(channels, "&Delete selected", nullptr, [this] { DeleteSelected(); });
  Item(channels, "&Zip selected", "Ctrl+Z", [&edit] { edit.ZipSelected(); });
  Check(channels, "&Hide position leds", "Alt+Z", [this] { ToggleLeds(); });

  QMenu* view = mainMenu_->addMenu("&View");
  Check(view, "&Dots window", "F10", [this] { SideWindowCommand(dotsWindow_, "&Dots window", "The dots window"); });
  // Hint panel starts checked. ToggleHintPanel reads the check after Qt has flipped it.
  Check(view, "&Hint panel", "F11", [this] { ToggleHintPanel(); }, true);
  Check(view, "&Loop playlist", "Ctrl+L", [this] { SideWindowCommand(playlistWindow_, "&Loop playlist", "The playlist window"); });

  QMenu* options = mainMenu_->addMenu("&Options");
  Item(options, "&Midi settings", "F5", [this] { ShowSettings(SettingsMidiPage); });
  Item(options, "&WAV settings", "F6", [this] { ShowSettings(SettingsWavPage); });
  Item(options, "&General", "F7", [this] { ShowSettings(SettingsGeneralPage); });
  Item(options, "&Plugins", "F8", [this] { ShowSettings(SettingsPluginsPage); });
  Item(options, "Loop &info...", "F9", [this] {
    if (loopInfo_) loopInfo_->Edit();
    else NotAvailable("The loop info editor");
  });
  Check(options, "S&ync to input", "Ctrl+Y", [&seq] { seq.SyncOptionClick(); });
  // The group makes Midi only and WAV only exclusive. ShowClockMode sets whichever one matches the
  // sequencer.
  auto* modes = new QActionGroup(this);
  modes->addAction(Check(options, "Midi only", nullptr, [&seq] { seq.SetClockMode(TClockMode::Midi); }));
  modes->addAction(Check(options, "WAV only", nullptr, [&seq] { seq.SetClockMode(TClockMode::Wav); }));

  toolsMenu_ = mainMenu_->addMenu("&Tools");
  Item(toolsMenu_, "&Configure", nullptr, [this] {
    if (tools_) tools_->Configure();
    else NotAvailable("The tools dialog");
  });
  // The hidden separator marks where the tools' own items are added.
  toolsMenu_->addSeparator()->setVisible(false);  // the tools' items follow it

  QMenu* help = mainMenu_->addMenu("&Help");
  Item(help, "&Contents", nullptr, [this] {
    // The manual is looked up under the application folder and opened only if that file exists.
    const QString manual = QDir(options_.appFolder).filePath("help/index.html");
    if (QFileInfo(manual).isFile())
      QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
    else
      NotAvailable("The help");
  });
  Item(help, "&Tips...", nullptr, [this] {
    if (options_.windows.tips)
      options_.windows.tips(this, settings_);
    else
      NotAvailable("The tips dialog");
  });
  Item(help, "&About...", nullptr, [this] {
    if (options_.windows.about)
      options_.windows.about(this, options_.appFolder);
    else
      NotAvailable("The About window");
  });
  Item(help, "&Panic!", "Ctrl+H", [&seq] { seq.Panic(); }, "Stop any remaining sound...");

  // The skin menu bar mirrors mainMenu_ at a fixed place in the caption.
  menuBar_ = new TSkinMenuBar(mainMenuPic_);
  menuBar_->setObjectName("NewMainMenu");
  menuBar_->setGeometry(13, 4, 255, 20);
  menuBar_->SetMirrorMenu(mainMenu_);
  connect(menuBar_, &TSkinMenuBar::OnHint, this, &TMainWindow::ShowHint);
  // The shortcuts work while the window is active, wherever the menu bar sits.
  std::function<void(QMenu*)> addShortcuts = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->menu()) addShortcuts(a->menu());
      else if (!a->shortcut().isEmpty()) addAction(a);
    }
  };
  addShortcuts(mainMenu_);
  // findChildren searches recursively, so every submenu's hovered item can show its status tip.
  for (QMenu* menu : mainMenu_->findChildren<QMenu*>())
    connect(menu, &QMenu::hovered, this, [this](QAction* a) {
      if (!a->statusTip().isEmpty()) ShowHint(a->statusTip());
    });
  // The clock-mode and sync items exist only from here on.
  ShowClockMode();
}

void TMainWindow::ShowClockMode() {
  const TSequencer& seq = engine_->Sequencer();
  if (QAction* midi = MenuAction("Midi only")) midi->setChecked(!seq.WavMode());
  if (QAction* wav = MenuAction("WAV only")) wav->setChecked(seq.WavMode());
  if (QAction* sync = MenuAction("S&ync to input")) {
    sync->setEnabled(seq.SyncOptionEnabled());
    sync->setChecked(seq.MidiSync());
  }
}

// Deleting a QAction removes it from every widget it was added to, including this window. Each new
// item is also added to the window so its shortcut works, and each lambda holds its own copy of
// the item's index.
void TMainWindow::RebuildRecentMenu() {
  for (QAction* a : recentActions_) {
    fileMenu_->removeAction(a);
    delete a;
  }
  recentActions_.clear();
  const auto items = document_->RecentMenuItems();
  recentSeparator_->setVisible(!items.empty());
  for (const TRecentMenuItem& item : items) {
    QAction* a = fileMenu_->addAction(QString::fromStdString(item.caption));
    if (!item.shortcut.empty()) a->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
    const int index = item.index;
    connect(a, &QAction::triggered, this, [this, index] { document_->RecentFileClick(index); });
    addAction(a);
    recentActions_.push_back(a);
  }
}

void TMainWindow::ExportMidiFile() {
  const TFileDialogOptions o = MidiExportDialog(document_->MidiExportFileName());
  const auto name = dialogs_.SaveFileName(o);
  if (!name) return;
  setCursor(Qt::WaitCursor);
  // The wait cursor stays up while the export is built and written. It is restored before any
  // error is shown.
  const auto image = BuildMidiExport(engine_->Song(), engine_->Playlist(), true, engine_->Song().EditedPattern(),
                                     engine_->Sequencer().BankSelectMethod(), engine_->Sequencer().Random());
  const std::string error = WriteMidiFile(*name, image);
  unsetCursor();
  if (!error.empty()) dialogs_.ShowError(error);
  FollowApplicationFocus();  // the focus may have gone while it rendered
}

void TMainWindow::ExportMidiToClipboard(bool wholeSong) { ::ExportMidiToClipboard(*engine_, wholeSong); }

void TMainWindow::CollectSamples() {
  TSampleLoader& samples = engine_->Samples();
  const auto folder = dialogs_.ChooseFolder(CollectSamplesDialog(samples.DistinctSampleNameCount(), samples.CollectSamplesStartFolder()));
  if (!folder) return;
  // The hint shows the count that CollectSamples returns.
  const int copied = samples.CollectSamples(*folder);
  ShowHint(QString("%1 samples copied").arg(copied));
}

void TMainWindow::RenderWav() {
  if (!options_.windows.render) {
    NotAvailable("The rendering window");
    return;
  }
  const auto name = dialogs_.SaveFileName(RenderWavDialog(document_->WavRenderFileName()));
  if (!name) return;
  TRenderer& renderer = engine_->Renderer();
  renderer.title = document_->Info().title;
  // Title and remainder are set fresh before each render.
  renderer.remainder = stored_.renderingRemainder;
  std::string error;
  // The render window runs the callback, which writes the file. It reports whether the file was
  // written and fills error.
  const bool written = options_.windows.render(this, renderer, [&] { return engine_->RenderWav(*name); }, *name, error);
  remote_->ShowStartButton(false);
  // The tools get the file that was written last.
  if (written) document_->SetWavRenderFileName(*name);
  if (!error.empty()) dialogs_.ShowError(error);
}

// The new channel is added at the end. ScrollToEnd comes after Relayout, so the scroll range
// already includes the new row.
void TMainWindow::AddChannel() {
  engine_->Song().AddChannel();
  engine_->Song().SetModified();
  Relayout();
  rows_->ScrollToEnd();
}

void TMainWindow::DeleteSelected() {
  // The rows are relaid only when the delete is confirmed.
  if (ConfirmDeleteSelected(engine_->Song(), dialogs_)) Relayout();
}

void TMainWindow::ToggleLeds() {
  // The check item is the state; the rows follow it.
  Relayout();
}

void TMainWindow::ToggleHintPanel() {
  const bool show = MenuAction("&Hint panel")->isChecked();
  // Nothing happens when the check already matches the panel's visibility.
  if (show == !hintTool_->isHidden()) return;
  const bool docked = hintTool_->Docked();
  const int h = height();
  hintTool_->setVisible(show);
  // Only a docked panel changes the window's height. With h 400 and a client height of 20, showing
  // gives 420 and hiding gives 380.
  if (docked) {
    bottomDock_->Relayout();
    resize(width(), show ? h + hintTool_->ClientHeight() : h - hintTool_->ClientHeight());
  }
}
