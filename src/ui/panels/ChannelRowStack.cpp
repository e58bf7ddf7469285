/*
 * Keeps one row widget per song channel on a wallpaper panel inside a scroll box, and keeps the
 * rows current by chaining handlers onto the song, edit and sequencer notifications. SyncRows adds
 * or drops rows to match the channel count, renumbers them and lays them out again. PlaceRows
 * feeds the zipped flags, style offsets and LED settings to the shared row layout, then sizes the
 * panel to the lowest row plus a margin. A single row menu serves every row: the row that opens it
 * stores its channel in menuChannel_, and RunRowMenu runs the chosen command on that channel.
 * Presses, drags and file drops on the bare panel go through eventFilter, which scrolls the rows,
 * moves the window or passes the files to the drop planner.
 */
#include "ui/panels/ChannelRowStack.h"

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>

#include "base/TextUtils.h"
#include "engine/Engine.h"
#include "frontend/ChannelCommands.h"
#include "frontend/StepRowGeometry.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/StepGrid.h"
#include "ui/panels/ChannelRow.h"
#include "ui/skin/Style.h"

namespace {

// Below the last row the area keeps this much room when it scrolls.
constexpr int kBottomMargin = 14;

// Adds a handler after the one a notification already has, so that several windows can
// follow the same notification. The handler does nothing once the widget is gone.
template <typename... Args, typename Handler>
void Chain(std::function<void(Args...)>& slot, QObject* owner, Handler handler) {
  // The earlier handler moves into the new lambda, so it still runs first. The QPointer becomes
  // null once the owner is destroyed, so only this added handler goes quiet and the ones chained
  // before it keep running.
  auto before = std::move(slot);
  QPointer<QObject> alive(owner);
  slot = [before = std::move(before), alive, handler](Args... args) {
    if (before) before(args...);
    if (alive) handler(args...);
  };
}

// Each value travels as an int from its menu action's lambda to the switch in RunRowMenu.
enum RowMenuCommand { MenuCut, MenuCopy, MenuPaste, MenuShiftLeft, MenuShiftRight, MenuRandom, MenuHumanize,
                      MenuInsertChannel, MenuDeleteChannel };

}  // namespace

// Order matters here: back_ has to exist before any row is made on it, and the menu has to exist
// before SyncRows, because ConnectRow gives lineMenu_ to each new row.
TChannelRowStack::TChannelRowStack(TEngine& engine, const TStyle& style, QWidget* parent)
    : TSmoothScrollBox(parent), engine_(engine), style_(style) {
  setObjectName("GridsBox");
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // PlaceRows sets back_'s size from the rows' bottom, so the scroll box must not stretch it to
  // the viewport.
  setWidgetResizable(false);
  back_ = new TWallpaperPanel;
  back_->setObjectName("BackWP");
  back_->setAcceptDrops(true);
  // With this filter the stack receives the panel's mouse and drop events; see eventFilter.
  back_->installEventFilter(this);
  setWidget(back_);
  BuildLineMenu();
  AttachToEngine();
  SyncRows();
}

// The rows are destroyed here, in the destructor body, before the base class deletes Qt children
// such as back_.
TChannelRowStack::~TChannelRowStack() { rows_.clear(); }

TChannelRow* TChannelRowStack::Row(int channel) const {
  // Any channel outside 0..RowCount()-1 gives nullptr, so notification handlers, ClickMute and
  // Solo can pass numbers without checking them.
  if (channel < 0 || channel >= RowCount()) return nullptr;
  return rows_[static_cast<size_t>(channel)].get();
}

void TChannelRowStack::BuildLineMenu() {
  lineMenu_ = new QMenu(this);
  lineMenu_->setObjectName("LineMenu");
  auto add = [this](const char* text, int command) {
    QAction* action = lineMenu_->addAction(text);
    connect(action, &QAction::triggered, this, [this, command] { RunRowMenu(command); });
    return action;
  };
  add("Cu&t", MenuCut);
  add("&Copy", MenuCopy);
  pasteAction_ = add("&Paste", MenuPaste);
  // Paste and Delete Channel start disabled. The aboutToShow handler reads both states from the
  // engine each time the menu opens, and the pasteEnabled notification keeps Paste current between
  // openings.
  pasteAction_->setEnabled(false);
  lineMenu_->addSeparator();
  add("&Shift Left", MenuShiftLeft);
  add("Shi&ft Right", MenuShiftRight);
  lineMenu_->addSeparator();
  add("&Random", MenuRandom);
  add("&Humanize", MenuHumanize);
  lineMenu_->addSeparator();
  add("Insert Channel", MenuInsertChannel);
  deleteChannelAction_ = add("Delete Channel", MenuDeleteChannel);
  deleteChannelAction_->setEnabled(false);
  connect(lineMenu_, &QMenu::aboutToShow, this, [this] {
    pasteAction_->setEnabled(engine_.Edit().PasteEnabled());
    deleteChannelAction_->setEnabled(engine_.Song().DeleteChannelEnabled());
  });
}

void TChannelRowStack::RunRowMenu(int command) {
  TEditCommands& edit = engine_.Edit();
  TSong& song = engine_.Song();
  if (song.ChannelCount() == 0) return;
  // menuChannel_ can be out of date after channels were deleted, so it is clamped. For example, 7
  // with 5 channels runs on channel 4.
  const int channel = std::clamp(menuChannel_, 0, song.ChannelCount() - 1);
  switch (command) {
    case MenuCut: edit.RunFromRowMenu(channel, TEditCommand::Cut); break;
    case MenuCopy: edit.RunFromRowMenu(channel, TEditCommand::Copy); break;
    case MenuPaste: edit.RunFromRowMenu(channel, TEditCommand::Paste); break;
    case MenuShiftLeft: edit.RunFromRowMenu(channel, TEditCommand::ShiftLeft); break;
    case MenuShiftRight: edit.RunFromRowMenu(channel, TEditCommand::ShiftRight); break;
    case MenuRandom: edit.RunFromRowMenu(channel, TEditCommand::Random); break;
    case MenuHumanize:
      // The humanize dialog decides; the main window shows it and runs the command.
      edit.SelectExclusive(channel);
      emit HumanizeRequested();
      // Humanize returns early, without RefreshAll or Modified, because the command runs later
      // from the main window.
      return;
    case MenuInsertChannel:
      // The settings window is hidden before the channel list changes under it.
      emit HideChannelSettingsRequested();
      song.InsertChannel(channel);
      song.SetModified();
      break;
    case MenuDeleteChannel:
      emit HideChannelSettingsRequested();
      ConfirmDeleteSelected(song, engine_.Dialogs(), channel);
      break;
  }
  // Every command except humanize ends here: all rows repaint, and the window learns that the song
  // changed.
  RefreshAll();
  emit Modified();
}

void TChannelRowStack::AttachToEngine() {
  TSong& song = engine_.Song();
  Chain(song.notify.channelListChanged, this, [this] { SyncRows(); });
  Chain(song.notify.channelChanged, this, [this](int channel) {
    TChannelRow* row = Row(channel);
    if (!row) return;
    // The check runs before Refresh, while the row still holds its old zipped state. A fold or
    // unfold therefore triggers a full relayout, while any other change only refreshes that row.
    const bool zipChanged = row->Zipped() != engine_.Song().Channel(channel).zipped;
    row->Refresh();
    if (zipChanged) LayoutRows();
  });
  Chain(song.notify.stepChanged, this, [this](int channel, int pattern, int step) {
    TChannelRow* row = Row(channel);
    // The grid shows only the edited pattern, so changes to other patterns are ignored; only the
    // single changed step repaints.
    if (row && pattern == engine_.Song().EditedPattern()) row->Grid()->RepaintSteps(step, step);
  });
  TEditNotifications& edit = engine_.Edit().notify;
  Chain(edit.rowChanged, this, [this](int channel) { RefreshRow(channel); });
  // Edit-wide changes can switch the edited pattern, so the LEDs are checked again against the
  // playing patterns.
  Chain(edit.allRowsChanged, this, [this] {
    RefreshAll();
    PlayingPatternsChanged();
  });
  Chain(edit.rowsLayout, this, [this] {
    RefreshAll();
    LayoutRows();
  });
  Chain(edit.pasteEnabled, this, [this](bool enabled) { pasteAction_->setEnabled(enabled); });
  TSequencerNotifications& sequencer = engine_.Sequencer().notify;
  Chain(sequencer.ledPosition, this, [this](int step) { ShowPlayingStep(step); });
  Chain(sequencer.ledCellsChanged, this, [this] { PlayingPatternsChanged(); });
}

void TChannelRowStack::ConnectRow(TChannelRow* row) {
  row->SetLineMenu(lineMenu_);
  row->Grid()->SetUseBothButtons(useBothButtons_);
  connect(row, &TChannelRow::Hint, this, &TChannelRowStack::HintText);
  connect(row, &TChannelRow::NameClicked, this, &TChannelRowStack::NameClicked);
  connect(row, &TChannelRow::VolumeChanged, this, &TChannelRowStack::VolumeChanged);
  connect(row, &TChannelRow::Edited, this, &TChannelRowStack::Modified);
  connect(row, &TChannelRow::LaneWheelPressed, this, &TChannelRowStack::LaneWheelPressed);
  // The channel is stored when a row asks for the menu, so RunRowMenu knows which channel to act
  // on once an action fires.
  connect(row, &TChannelRow::RowMenuRequested, this, [this](int channel) { menuChannel_ = channel; });
  connect(row, &TChannelRow::Unzipped, this, [this] { LayoutRows(); });
  connect(row, &TChannelRow::MuteChanged, this, [this](int channel) {
    // The loop refreshes every row, not just the clicked one, because a solo changes the mute
    // buttons of all rows.
    for (auto& r : rows_) r->Refresh();  // a solo changes every mute button
    emit MuteChanged(channel);
  });
}

void TChannelRowStack::SyncRows() {
  const int count = engine_.Song().ChannelCount();
  while (RowCount() > count) rows_.pop_back();
  // Rows are reused by position. Deleting channel 2 of 5 drops the last row, and SetChannel with
  // Refresh loads the new contents into rows 2 and 3.
  while (RowCount() < count) {
    rows_.push_back(std::make_unique<TChannelRow>(engine_, style_, back_, RowCount()));
    ConnectRow(rows_.back().get());
  }
  for (int c = 0; c < count; ++c) rows_[static_cast<size_t>(c)]->SetChannel(c);
  RefreshAll();
  PlayingPatternsChanged();
  // Layout comes last, so the placements use the refreshed zipped state of every row.
  LayoutRows();
}

void TChannelRowStack::RefreshRow(int channel) {
  if (TChannelRow* row = Row(channel)) {
    row->Refresh();
    row->RepaintSteps();
  }
}

void TChannelRowStack::RefreshAll() {
  for (auto& row : rows_) {
    row->Refresh();
    row->RepaintSteps();
  }
}

void TChannelRowStack::StyleChanged() {
  for (auto& row : rows_) row->ApplyStyle();
  LayoutRows();
}

void TChannelRowStack::PlaceRows() {
  const TSong& song = engine_.Song();
  TRowLayoutInput in;
  // The loop stops at the smaller of the channel count and the row count, so the placement loop
  // below never indexes past rows_.
  for (int c = 0; c < song.ChannelCount() && c < RowCount(); ++c) in.zipped.push_back(song.Channel(c).zipped);
  for (int i = 0; i < kRowControlCount; ++i)
    in.offsets[static_cast<size_t>(i)] = {style_.chanBtns[static_cast<size_t>(i)].x,
                                          style_.chanBtns[static_cast<size_t>(i)].y};
  in.ledsAbove = ledsAbove_;
  in.hideLeds = hideLeds_;
  // A 40×40 size is used when the style has no zipped picture.
  const QSize zippedSize = style_.zipped.Empty() ? QSize(40, 40) : QSize(style_.zipped.Width(), style_.zipped.Height());
  in.zippedWidth = zippedSize.width();
  in.zippedHeight = zippedSize.height();
  in.areaWidth = viewport()->width();
  const std::vector<TRowPlacement> placements = ::LayoutRows(in);
  for (size_t c = 0; c < placements.size(); ++c) rows_[c]->Place(placements[c]);
  rowsBottom_ = ::RowsBottom(placements, in.zippedHeight);
  const int wanted = rowsBottom_ + kBottomMargin;
  // The panel is at least as tall as the viewport, so the wallpaper always fills it. Rows ending
  // at 300 in a 500-high viewport give a 500-high panel; rows ending at 700 give 700 + 14 = 714.
  back_->resize(viewport()->width(), std::max(wanted, viewport()->height()));
}

void TChannelRowStack::LayoutRows() {
  PlaceRows();
  emit RowsLaidOut();
}

void TChannelRowStack::resizeEvent(QResizeEvent* e) {
  TSmoothScrollBox::resizeEvent(e);
  // Only PlaceRows runs here, not LayoutRows, so a resize rewraps the rows without emitting
  // RowsLaidOut.
  PlaceRows();  // folded buttons wrap to the new width
}

void TChannelRowStack::SetUseBothButtons(bool on) {
  useBothButtons_ = on;
  for (auto& row : rows_) row->Grid()->SetUseBothButtons(on);
}

void TChannelRowStack::SetLedsAbove(bool on) {
  // If the setting is unchanged, the stack skips the relayout.
  if (on == ledsAbove_) return;
  ledsAbove_ = on;
  LayoutRows();
}

void TChannelRowStack::SetHideLeds(bool on) {
  if (on == hideLeds_) return;
  hideLeds_ = on;
  LayoutRows();
}

void TChannelRowStack::ClickMute(int channel) {
  if (TChannelRow* row = Row(channel)) row->MuteButton()->Click();
}

void TChannelRowStack::Solo(int channel) {
  if (TChannelRow* row = Row(channel)) row->Solo();
}

void TChannelRowStack::SetWheelMode(int mode) {
  // The remote panel stores the mode in the song before it tells the rows: repaint anyway.
  engine_.Song().SetWheelMode(mode);
  for (auto& row : rows_) row->Grid()->update();
}

bool TChannelRowStack::EditedPatternPlaying() const {
  // The lock is held while reading both the edited pattern and the playing list, so the two values
  // come from the same state of the song.
  TSongLock lock(engine_.Song().Lock());
  const int edited = engine_.Song().EditedPattern();
  const TPatternList& playing = engine_.Sequencer().PlayingList();
  return std::find(playing.begin(), playing.end(), edited) != playing.end();
}

void TChannelRowStack::ShowPlayingStep(int step) {
  // A render holds the song lock until it ends and waits for this thread after every
  // block: the LEDs do not follow it.
  if (engine_.Renderer().Running()) return;
  // ledStep_ is kept so that PlayingPatternsChanged can redraw the LEDs at the last step.
  ledStep_ = step;
  const bool playing = EditedPatternPlaying();
  for (auto& row : rows_) row->Grid()->SetLedPosition(step, playing);
}

void TChannelRowStack::PlayingPatternsChanged() {
  const bool playing = EditedPatternPlaying();
  for (auto& row : rows_) row->Grid()->SetLedPosition(ledStep_, playing);
}

int TChannelRowStack::ScrollPosition() const { return verticalScrollBar()->value(); }
void TChannelRowStack::SetScrollPosition(int y) { verticalScrollBar()->setValue(y); }
void TChannelRowStack::ScrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

std::vector<TDropRow> TChannelRowStack::DropRows() const {
  std::vector<TDropRow> rows;
  for (const auto& row : rows_) {
    const QRect r = row->NameButton()->geometry();
    // The rectangle is stored as left, top, left+width, top+height, followed by the channel's
    // zipped flag.
    rows.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height(),
                    engine_.Song().Channel(row->Channel()).zipped});
  }
  return rows;
}

void TChannelRowStack::DropFiles(const QStringList& files, QPoint atBack) {
  std::vector<std::string> names;
  for (const QString& f : files) names.push_back(f.toStdString());
  TDropActions actions;
  actions.openLoop = [this](const std::string& file) { emit OpenLoopRequested(QString::fromStdString(file)); };
  actions.pressStepGrid = [this](int channel, int x, int y) {
    // The drop point is in back_ coordinates, so it is mapped into the grid's coordinates before
    // the click.
    if (TChannelRow* row = Row(channel)) row->Grid()->ClickAt(row->Grid()->mapFrom(back_, QPoint(x, y)));
  };
  ::DropFiles(engine_.Song(), engine_.Samples(), names, atBack.x(), atBack.y(), DropRows(), actions);
  // When the first file has the ".TXP" extension, the rows are not refreshed and Modified is not
  // emitted. For any other drop, both happen.
  if (!names.empty() && !HasExtension(names.front(), ".TXP")) {
    RefreshAll();
    emit Modified();
  }
}

bool TChannelRowStack::eventFilter(QObject* watched, QEvent* e) {
  if (watched != back_) return TSmoothScrollBox::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      // Only a left press starts a drag, but every press is consumed, so none reaches the panel.
      backDrag_ = me->button() == Qt::LeftButton;
      dragOriginLocal_ = me->position().toPoint();
      dragOriginGlobal_ = me->globalPosition().toPoint();
      dragStartScroll_ = ScrollPosition();
      return true;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      // A move without the left button held ends any drag, for example after a release that
      // arrived elsewhere.
      if (!(me->buttons() & Qt::LeftButton)) {
        backDrag_ = false;
        return true;
      }
      if (!backDrag_) return true;
      if (easyMove_)
        emit MoveWindowBy(me->position().toPoint() - dragOriginLocal_);
      else  // the rows follow the pointer
        SetScrollPosition(dragStartScroll_ + dragOriginGlobal_.y() - me->globalPosition().toPoint().y());
      return true;
    }
    case QEvent::MouseButtonRelease:
      backDrag_ = false;
      return true;
    case QEvent::MouseButtonDblClick:
      emit BackgroundDoubleClicked();
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* de = static_cast<QDropEvent*>(e);
      // Only drags that carry URLs are accepted; without that, no Drop event would arrive.
      if (de->mimeData()->hasUrls()) de->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* de = static_cast<QDropEvent*>(e);
      QStringList files;
      for (const QUrl& url : de->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
      // URLs that are not local files are skipped. If none remain, the drop is not accepted.
      if (files.isEmpty()) return true;
      de->acceptProposedAction();
      DropFiles(files, de->position().toPoint());
      return true;
    }
    default:
      return TSmoothScrollBox::eventFilter(watched, e);
  }
}
