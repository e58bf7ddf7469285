// The main window's keys: it sees every key of its windows before their controls do.
#include <QApplication>
#include <QKeyEvent>

#include "engine/Engine.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/ImageButton.h"
#include "ui/panels/ChannelRowStack.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/panels/RemotePanel.h"
#include "ui/panels/StepEditorView.h"

namespace {
// Wheel modes as the remote panel and song use them; 0 is the normal mode.
enum { VolumeWheels = 1, PitchWheels = 2 };
// Indexes of the remote panel's effect buttons for FxButton.
enum { FxVol, FxPitch, FxDraw, FxNote };

bool Ctrl(const QKeyEvent* e) { return e->modifiers() & Qt::ControlModifier; }
bool Keypad(const QKeyEvent* e) { return e->modifiers() & Qt::KeypadModifier; }
}  // namespace

void TMainWindow::ToggleMute(int channel, bool solo) {
  // A key for a channel that does not exist is ignored.
  if (channel < 0 || channel >= engine_->Song().ChannelCount()) return;
  if (solo)
    rows_->Solo(channel);
  else
    rows_->ClickMute(channel);
}

void TMainWindow::SelectNeighbourChannel(int direction) {
  const int count = engine_->Song().ChannelCount();
  // An empty song is skipped, which also avoids a modulo by zero.
  if (count == 0) return;
  // Adding count keeps the sum from going negative: with 5 channels and anchor 0, Up (-1) gives (0
  // - 1 + 5) % 5 = 4.
  const int target = (engine_->Edit().AnchorChannel() + direction + count) % count;
  engine_->Edit().SelectExclusive(target);  // a zipped channel is left alone
  rows_->RefreshAll();
  PlaceStepEditor();
}

bool TMainWindow::KeyDown(QKeyEvent* e) {
  const int key = e->key();
  const bool repeat = e->isAutoRepeat();
  TSequencer& seq = engine_->Sequencer();
  bool handled = true;
  // On the top row, keys 1..9 are channels 0..8 and 0 is channel 9; keypad digits go to the
  // pattern below. Ctrl makes it solo instead of mute, and auto-repeat is ignored so a held key
  // does not flicker the mute.
  if (key >= Qt::Key_0 && key <= Qt::Key_9 && !Keypad(e)) {
    if (!repeat) ToggleMute(key == Qt::Key_0 ? 9 : key - Qt::Key_1, Ctrl(e));
  } else if (key == Qt::Key_Space) {
    if (!repeat) {
      seq.ToggleStart(TSender::MainWindow);
      // The start button shows the sequencer's state after the toggle.
      remote_->ShowStartButton(seq.StartButtonDown());
    }
  } else if (key == Qt::Key_L && !Ctrl(e)) {
    if (!repeat) {
      seq.ToggleLoop();
      remote_->LoopButton()->SetDown(seq.LoopButtonDown());
    }
  } else if (key == Qt::Key_Plus && Keypad(e)) {
    remote_->PatUpDown()->SetValue(remote_->PatUpDown()->Value() + 1);
  } else if (key == Qt::Key_Minus && Keypad(e)) {
    remote_->PatUpDown()->SetValue(remote_->PatUpDown()->Value() - 1);
  } else if (key >= Qt::Key_1 && key <= Qt::Key_9 && Keypad(e)) {
    // Keypad 1..9 select patterns 1..9 directly.
    remote_->PatUpDown()->SetValue(key - Qt::Key_0);
  } else if (key == Qt::Key_Slash && Keypad(e)) {
    seq.JumpToPosition(std::max(0, seq.SongPosition() - 1));
  } else if (key == Qt::Key_Asterisk && Keypad(e)) {
    // A negative song position counts as 0 here, so -1 jumps to 1.
    seq.JumpToPosition(std::max(0, seq.SongPosition()) + 1);
  } else if (key == Qt::Key_K && !Ctrl(e)) {
    // The button is clicked only when it is up, so auto-repeat of a held key does not click it
    // back up; KeyUp releases it.
    if (!remote_->FxButton(FxNote)->Down()) remote_->FxButton(FxNote)->Click();
  } else if (key == Qt::Key_Shift) {
    if (!remote_->FxButton(FxDraw)->Down()) remote_->FxButton(FxDraw)->Click();
  } else if (key == Qt::Key_P && !Ctrl(e)) {
    // The wheel mode lasts while the key is held; KeyUp sets it back to 0.
    remote_->SetWheelMode(PitchWheels);
  } else if (key == Qt::Key_V && !Ctrl(e)) {
    remote_->SetWheelMode(VolumeWheels);
  } else if (key == Qt::Key_F && !Ctrl(e) && StepEditorVisible()) {
    // F cycles the graph lane through 0..5.
    stepEditor_->SelectGraphLane((stepEditor_->GraphLane() + 1) % 6);
  } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
    // Up and Down change the channel only while this window is active or no window of the program
    // is.
    if (isActiveWindow() || QApplication::activeWindow() == nullptr) SelectNeighbourChannel(key == Qt::Key_Up ? -1 : 1);
  } else {
    handled = false;
  }
  // The Ctrl rows run for every key.
  if (Ctrl(e)) {
    if (LineCursorWanted()) setCursor(Qt::CrossCursor);
    if (key == Qt::Key_G) {
      // The plugin box is read again after the switch, so the hint reports the new state.
      engine_->UsePlugin(!engine_->Plugin().PluginBoxChecked());
      ShowHint(engine_->Plugin().PluginBoxChecked() ? "Multiple DSP plugin enabled" : "Multiple DSP plugin disabled");
      handled = true;
    }
  }
  return handled;
}

bool TMainWindow::KeyUp(QKeyEvent* e) {
  // Auto-repeated releases are ignored, so a held key does not undo its own press.
  if (e->isAutoRepeat()) return false;
  const int key = e->key();
  const int mode = engine_->Song().WheelMode();
  bool handled = false;
  // The mode goes back to 0 only if it is still the one this key set, so releasing P does not end
  // a volume-wheel hold of V.
  if ((key == Qt::Key_V && mode == VolumeWheels) || (key == Qt::Key_P && mode == PitchWheels)) {
    remote_->SetWheelMode(0);
    handled = true;
  }
  if ((key == Qt::Key_K && remote_->FxButton(FxNote)->Down()) ||
      (key == Qt::Key_Shift && remote_->FxButton(FxDraw)->Down())) {
    EditorButtonClicked(false, false);
    handled = true;
  }
  // Once Ctrl is no longer held, the line cursor is cleared, and also when Ctrl itself is the key
  // released.
  if (!(e->modifiers() & Qt::ControlModifier) && LineCursorWanted()) unsetCursor();
  if (!(e->modifiers() & Qt::ControlModifier) && key == Qt::Key_Control) unsetCursor();
  return handled;
}
