// The step wheels and the step editor as the main window runs them: the floating wheel
// takes presses on small lane wheels, the FX draw/note buttons (and Shift, K) open the
// editor under the working channel's row, and the editor follows or closes with the rows.
#include <QEvent>
#include <functional>

#include "engine/Engine.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/Knob.h"
#include "ui/mainwindow/FloatingStepWheel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/ChannelRow.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/panels/RemotePanel.h"
#include "ui/panels/StepEditorView.h"
#include "ui/controls/StepGrid.h"

namespace {
enum { FxDraw = 2, FxNote = 3 };

// Moving the rows' background (scrolling) closes the editor, which no longer sits under its row.
class TBackMoveWatch : public QObject {
 public:
  TBackMoveWatch(QObject* parent, std::function<void()> moved) : QObject(parent), moved_(std::move(moved)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Move) moved_();
    return false;
  }

 private:
  std::function<void()> moved_;
};
}  // namespace

void TMainWindow::BuildStepEditing() {
  stepWheel_ = new TFloatingStepWheel(engine_->Song(), this, rows_->BackPanel());
  targets_.middleWheels.push_back(stepWheel_->Knob());
  stepWheel_->SetLineCursorQuery([this] { return testAttribute(Qt::WA_SetCursor) && cursor().shape() == Qt::CrossCursor; });
  connect(rows_, &TChannelRowStack::LaneWheelPressed, stepWheel_, &TFloatingStepWheel::Start);
  connect(stepWheel_, &TFloatingStepWheel::Hint, this, &TMainWindow::ShowHint);
  connect(stepWheel_, &TFloatingStepWheel::WheelModeRequested, remote_, &TRemotePanel::SetWheelMode);
  connect(remote_, &TRemotePanel::WheelModeChanged, this, [this](int mode) {
    stepWheel_->Knob()->update();
    if (mode == 0 && !StepEditorVisible()) unsetCursor();
  });
  rows_->BackPanel()->installEventFilter(new TBackMoveWatch(this, [this] {
    if (StepEditorVisible()) EditorButtonClicked(false, false);
  }));

  stepEditor_ = CreateStepEditor(*engine_, style_, this);
  if (!stepEditor_) return;
  stepEditor_->AddStyleTargets(targets_);
  connect(stepEditor_, &TStepEditorView::HintText, this, &TMainWindow::ShowHint);
  // Steps changed anywhere (rows, wheels, row commands) show in the open editor. Chained
  // after the rows' handlers, which stay in place.
  auto refreshFor = [this](int channel) {
    if (StepEditorVisible() && (channel < 0 || channel == stepEditor_->Channel())) stepEditor_->Refresh();
  };
  TSongNotifications& song = engine_->Song().notify;
  song.stepChanged = [previous = song.stepChanged, refreshFor](int channel, int pattern, int step) {
    if (previous) previous(channel, pattern, step);
    refreshFor(channel);
  };
  TEditNotifications& edit = engine_->Edit().notify;
  edit.rowChanged = [previous = edit.rowChanged, refreshFor](int channel) {
    if (previous) previous(channel);
    refreshFor(channel);
  };
  edit.allRowsChanged = [previous = edit.allRowsChanged, refreshFor] {
    if (previous) previous();
    refreshFor(-1);
  };
  // Edit commands and the sequencer (a new edited pattern) ask for the editor by name.
  edit.stepEditorRedraw = [refreshFor] { refreshFor(-1); };
  engine_->Sequencer().notify.stepEditorRedraw = [refreshFor] { refreshFor(-1); };
}

bool TMainWindow::StepEditorVisible() const { return stepEditor_ && stepEditor_->isVisible(); }

bool TMainWindow::LineCursorWanted() const { return StepEditorVisible() || engine_->Song().WheelMode() > 0; }

int TMainWindow::WorkingChannel() const {
  const TSong& song = engine_->Song();
  for (int c = 0; c < song.ChannelCount(); ++c)
    if (song.Channel(c).selected) return c;
  for (int c = 0; c < song.ChannelCount(); ++c)
    if (!song.Channel(c).zipped) return c;
  return 0;
}

void TMainWindow::PlaceStepEditor() {
  if (!StepEditorVisible()) return;
  const int channel = WorkingChannel();
  if (TChannelRow* row = rows_->Row(channel)) stepEditor_->OpenFor(channel, row->Grid());
}

void TMainWindow::EditorButtonClicked(bool graph, bool down) {
  if (down) {
    if (!stepEditor_) {
      NotAvailable(graph ? "The graph editor" : "The keyboard editor");
      return;
    }
    remote_->FxButton(FxDraw)->SetDown(graph);
    remote_->FxButton(FxNote)->SetDown(!graph);
    stepEditor_->SetGraphMode(graph);
    const int channel = WorkingChannel();
    if (TChannelRow* row = rows_->Row(channel)) stepEditor_->OpenFor(channel, row->Grid());
    return;
  }
  // Closing the editor: both buttons go up.
  remote_->FxButton(FxDraw)->SetDown(false);
  remote_->FxButton(FxNote)->SetDown(false);
  if (stepEditor_) stepEditor_->hide();
  if (engine_->Song().WheelMode() == 0) unsetCursor();
}
