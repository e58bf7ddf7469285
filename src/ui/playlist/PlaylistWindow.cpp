// The playlist window: building it, binding it to the engine and keeping its place.
#include "ui/playlist/PlaylistWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "engine/Engine.h"
#include "ui/services/QtSettingsStore.h"

using namespace playlist_grid;

namespace {

// Repaints a widget from whichever thread the engine notifies on.
void RepaintLater(const QPointer<QWidget>& widget) {
  // QPointer guards against a deleted widget. AutoConnection queues the call when the engine
  // notifies from another thread and runs it directly on the widget's own thread; the pointer is
  // checked again because a queued call may run after the widget is gone.
  if (QWidget* w = widget.data()) QMetaObject::invokeMethod(w, [widget] { if (widget) widget->update(); }, Qt::AutoConnection);
}

}  // namespace

TPlaylistWindow::TPlaylistWindow(const TSideWindowHost& host)
    : TSideWindow(host.mainWindow, Qt::WindowStaysOnTopHint), host_(host), engine_(*host.engine) {
  setObjectName("PlayListForm");
  setWindowTitle("Playlist");
  grid_ = new TPlaylistGrid(engine_, this);
  auto* status = new QWidget(this);
  status->setObjectName("StatusBar");
  insBar_ = new QPushButton("Ins bar", status);
  insBar_->setObjectName("InsBarButton");
  delBar_ = new QPushButton("Del bar", status);
  delBar_->setObjectName("DelBarButton");
  // No focus for the buttons, so clicking them leaves the keyboard focus on the grid, where Insert
  // and Delete act.
  for (QPushButton* b : {insBar_, delBar_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedHeight(20);
  }
  auto* statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(2, 1, 2, 1);
  statusLayout->setSpacing(2);
  statusLayout->addWidget(insBar_);
  statusLayout->addWidget(delBar_);
  statusLayout->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(grid_, 1);
  layout->addWidget(status);

  connect(insBar_, &QPushButton::clicked, this, [this] { grid_->Mouse().InsertBar(); });
  connect(delBar_, &QPushButton::clicked, this, [this] { grid_->Mouse().DeleteBar(); });
  grid_->useBothButtons = host.useBothButtons;
  TPlaylistMouse& mouse = grid_->Mouse();
  // Hints from the mouse object reach the main window's hint bar only when the host supplied one.
  mouse.showHint = [this](const std::string& hint) {
    if (host_.showHint) host_.showHint(QString::fromStdString(hint));
  };
  BindEngine();

  resize(kInitialWidth, kInitialHeight);
  UpdateSizeHints();
  // Bounds saved under the settings section replace the initial size set just above.
  if (host.settings) LoadWindowBounds(*host.settings, *this, kSettingsSection);
}

// Removes the playlist callbacks that BindEngine installed, so the engine stops notifying once the
// window is destroyed.
TPlaylistWindow::~TPlaylistWindow() { engine_.Playlist().notify = {}; }

std::unique_ptr<TSideWindow> TPlaylistWindow::Make(const TSideWindowHost& host) {
  return std::make_unique<TPlaylistWindow>(host);
}

void TPlaylistWindow::BindEngine() {
  // Each callback holds this guarded pointer, so a notification that arrives after the grid's
  // viewport is destroyed does nothing.
  const QPointer<QWidget> cells = grid_->viewport();
  TPlaylistNotifications& list = engine_.Playlist().notify;
  // Every playlist change repaints the whole viewport; the changed cell, row or bar arguments are
  // not used.
  list.cellChanged = [cells](int, int) { RepaintLater(cells); };
  list.barsChanged = [cells] { RepaintLater(cells); };
  list.loopBackChanged = [cells](int, int) { RepaintLater(cells); };
  list.cursorChanged = [cells](int) { RepaintLater(cells); };
  // The position row and the edited pattern's column are shaded; others may listen too.
  TSequencerNotifications& seq = engine_.Sequencer().notify;
  // The handler found at binding time is kept and called first, so listeners that were already
  // installed keep working.
  seq.songPositionChanged = [cells, previous = seq.songPositionChanged](int oldPosition, int newPosition) {
    if (previous) previous(oldPosition, newPosition);
    RepaintLater(cells);
  };
  seq.editedPatternChanged = [cells, previous = seq.editedPatternChanged](int oldPattern, int newPattern) {
    if (previous) previous(oldPattern, newPattern);
    RepaintLater(cells);
  };
}

// The window manager sizes the window in whole cells beside the headers, with at least four
// columns and one row.
void TPlaylistWindow::UpdateSizeHints() {
  const QSize chrome = grid_->Chrome();
  // Relies on the child named "StatusBar" that the constructor creates.
  const int statusHeight = findChild<QWidget*>("StatusBar")->sizeHint().height();
  // The base adds one header pitch each way to the frame and scroll bars; the window then grows in
  // whole kCellPitch steps from there.
  const QSize base(chrome.width() + kHeaderPitch, chrome.height() + statusHeight + kHeaderPitch);
  setBaseSize(base);
  setSizeIncrement(kCellPitch, kCellPitch);
  setMinimumSize(base + QSize(kPlaylistMinimumColumns * kCellPitch, kPlaylistMinimumRows * kCellPitch));
}

void TPlaylistWindow::SaveSettings() {
  if (host_.settings) SaveWindowBounds(*host_.settings, *this, kSettingsSection);
}

void TPlaylistWindow::showEvent(QShowEvent* e) {
  // Only shows started by the program are placed, not ones the window system sends. The window
  // moves sideways to the place AutoArrangedLeft gives next to the main window and keeps its
  // vertical position.
  if (!e->spontaneous() && host_.autoArrange && host_.autoArrange() && host_.mainWindow) {
    const QRect main = host_.mainWindow->frameGeometry();
    const QScreen* screen = host_.mainWindow->screen();
    const int screenLeft = screen ? screen->availableGeometry().left() : 0;
    move(AutoArrangedLeft(main.left(), frameGeometry().width(), screenLeft), y());
  }
  // The grid takes focus so that Insert, Delete and the cursor frame work at once.
  grid_->setFocus();
  TSideWindow::showEvent(e);
}

void TPlaylistWindow::closeEvent(QCloseEvent* e) {
  TSideWindow::closeEvent(e);
  // ClosedByUser is emitted only if the close was accepted, so the View menu check item stays on
  // when the close was refused.
  if (e->isAccepted()) emit ClosedByUser();
}
