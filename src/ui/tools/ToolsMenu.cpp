/*
 * Keeps its own copy of the tool slots, loaded from settings and saved back after each Configure,
 * and turns the named ones into actions appended after the menu's separator. A triggered action or
 * a startup flag calls Launch, which either starts the tool as a detached process with arguments
 * from ToolArguments or asks a connected companion to close. The companion link it owns reports
 * openings and returned files. An opening, or any move of the main window, snaps the companion's
 * window beside it when some slot has the link flag, and a returned file becomes a channel's
 * sample.
 */
#include "ui/tools/ToolsMenu.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QProcess>
#include <QTextStream>
#include <QWidget>

#include "engine/Engine.h"
#include "frontend/LoopDocument.h"
#include "ui/tools/CompanionLink.h"
#include "ui/tools/ToolsDialog.h"

TToolsMenu::TToolsMenu(const TSideWindowHost& host, QMenu* toolsMenu) : host_(host), menu_(toolsMenu) {
  // The last separator in the menu wins; items added later with addAction go to the menu's end,
  // after it.
  for (QAction* a : menu_->actions())
    if (a->isSeparator()) separator_ = a;
  if (!separator_) separator_ = menu_->addSeparator();
  link_ = new TCompanionLink(this);
  connect(link_, &TCompanionLink::Opened, this, [this] {
    if (host_.showHint) host_.showHint("Sondero opened");
    CompanionOpened();
  });
  connect(link_, &TCompanionLink::FileReceived, this, &TToolsMenu::ReceiveSample);
  // Watches the main window for moves, so a linked companion follows it.
  if (host_.mainWindow) host_.mainWindow->installEventFilter(this);
  if (host_.settings) tools_ = LoadTools(*host_.settings);
  // Startup tools are launched before the menu is built; Launch reads only tools_, the link and
  // the host.
  for (int slot : StartupTools(tools_)) Launch(slot);
  RebuildMenu();
}

TToolsMenu::~TToolsMenu() {
  // The companion goes when the program goes.
  if (link_) link_->AskToClose();
  RemoveItems();
}

std::unique_ptr<TToolsFeature> TToolsMenu::Make(const TSideWindowHost& host, QMenu* toolsMenu) {
  return std::make_unique<TToolsMenu>(host, toolsMenu);
}

bool TToolsMenu::CompanionListening() const { return link_->Listening(); }

void TToolsMenu::RemoveItems() {
  // A deleted action leaves every widget it was added to.
  for (const QPointer<QAction>& a : items_) delete a.data();
  items_.clear();
}

void TToolsMenu::RebuildMenu() {
  RemoveItems();
  // The menu may already be gone, in which case the QPointer is null and nothing is added.
  if (!menu_ || !separator_) return;
  const auto entries = ToolMenuEntries(tools_);
  // Hidden when there are no entries, so the menu doesn't end on a lone divider.
  separator_->setVisible(!entries.empty());
  for (const TToolMenuEntry& entry : entries) {
    QAction* a = menu_->addAction(QString::fromStdString(entry.caption));
    if (!entry.shortcut.empty()) {
      a->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut)));
      // The shortcut works while the main window is active, wherever the menu is.
      if (host_.mainWindow) host_.mainWindow->addAction(a);
    }
    // The slot is copied into the lambda when the action is made, so each item keeps launching its
    // own slot.
    connect(a, &QAction::triggered, this, [this, slot = entry.slot] { Launch(slot); });
    items_.push_back(a);
  }
}

void TToolsMenu::Launch(int slot) {
  // Slots outside 0..kToolCount-1 are ignored, so tools_ is never indexed out of range.
  if (slot < 0 || slot >= kToolCount) return;
  const TToolItem& tool = tools_[static_cast<size_t>(slot)];
  // The companion's item toggles it: a running one is asked to close.
  if (IsCompanionName(tool.name) && link_->Connected()) {
    link_->AskToClose();
    return;
  }
  // No document means no last render: an empty string goes to ToolArguments.
  const std::string lastWav = host_.document ? host_.document->WavRenderFileName() : std::string();
  QStringList arguments;
  for (const std::string& a : ToolArguments(tool, host_.appFolder.toStdString(), lastWav)) arguments << QString::fromStdString(a);
  // The user sees nothing of a failure; the log says why.
  if (tool.fileName.empty() || !QProcess::startDetached(QString::fromStdString(tool.fileName), arguments, QString()))
    QTextStream(stderr) << "cannot start the tool \"" << QString::fromStdString(tool.name) << "\" ("
                        << QString::fromStdString(tool.fileName) << ")\n";
}

void TToolsMenu::Configure() {
  // The dialog edits tools_ in place and its result is ignored, so closing it keeps the edits just
  // as OK does; the menu and settings are then updated from them.
  TToolsDialog dialog(tools_, host_.mainWindow);
  dialog.exec();
  RebuildMenu();
  SaveSettings();
}

void TToolsMenu::SaveSettings() {
  if (host_.settings) SaveTools(*host_.settings, tools_);
}

void TToolsMenu::CompanionOpened() {
  // Runs on every opening and every main-window move; when no slot carries the link flag, the
  // companion's window is left where it is.
  const bool linked = std::any_of(tools_.begin(), tools_.end(), [](const TToolItem& t) { return t.Has(ToolLink); });
  if (linked && host_.mainWindow) TCompanionLink::SnapWindow(*host_.mainWindow);
}

void TToolsMenu::ReceiveSample(const QString& fileName) {
  if (!host_.engine) return;
  TSong& song = host_.engine->Song();
  // The channel that takes the sample is chosen from the song by CompanionTargetChannel; the song
  // is then marked modified, and the hint shows only the file's own name.
  const int channel = CompanionTargetChannel(song);
  const std::string name = fileName.toStdString();
  host_.engine->Samples().LoadChannelSample(channel, name, true, true);
  song.SetModified();
  if (host_.showHint) host_.showHint("Received " + QString::fromStdString(FileNameWithoutFolder(name)));
}

bool TToolsMenu::eventFilter(QObject* watched, QEvent* e) {
  // Only the main window's Move events are looked at, and none is consumed: the base class's
  // answer is returned.
  if (watched == host_.mainWindow && e->type() == QEvent::Move) CompanionOpened();
  return TToolsFeature::eventFilter(watched, e);
}
