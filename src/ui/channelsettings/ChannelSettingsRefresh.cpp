// The channel settings window shown from the channel: filling the controls, following the
// channel list, showing and hiding, and switching channels with Page Up/Down.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include "base/SettingsStore.h"
#include "engine/Engine.h"
#include "frontend/MainWindowRules.h"
#include "frontend/SettingsWindowRules.h"
#include "ui/channelsettings/ChannelSettingsWindow.h"
#include "ui/controls/Knob.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/PianoKeyboard.h"
#include "ui/controls/Slider.h"
#include "ui/controls/WaveScope.h"

namespace {
// Adds a handler after whatever the slot already runs.
template <typename... Args, typename Handler>
void Chain(std::function<void(Args...)>& slot, QObject* owner, Handler handler) {
  // The old slot is copied into the wrapper and always runs first, so earlier listeners keep
  // working. The handler runs only while the owner lives, because the QPointer becomes null once
  // the owner is destroyed. Each call adds another layer.
  slot = [previous = slot, guard = QPointer<QObject>(owner), handler](Args... args) {
    if (previous) previous(args...);
    if (guard) handler(args...);
  };
}
}  // namespace

void TChannelSettingsWindow::FollowChannelList() {
  TSong& song = engine_.Song();
  Chain(song.notify.channelListChanged, this, [this] {
    // If channels were removed and the shown index no longer exists, the window falls back to
    // channel 0.
    if (channel_ >= engine_.Song().ChannelCount()) channel_ = 0;
    FillLists();
    if (isVisible()) FillControls();
  });
  // The sample engine's refresh request is acted on only when it names the channel that is shown
  // and the window is visible.
  Chain(engine_.Samples().ui.refreshSettingsWindow, this, [this](int channel) {
    if (isVisible() && channel == channel_) FillControls();
  });
  Chain(engine_.Samples().ui.repaintSampleScope, this, [this](int) { scope_->update(); });
  FillLists();
}

void TChannelSettingsWindow::ShowForChannel(int channel, bool nameButtonDown) {
  // An index outside 0..ChannelCount-1 is ignored. An index in range selects that channel alone
  // even when the call only hides the window.
  if (channel < 0 || channel >= engine_.Song().ChannelCount()) return;
  channel_ = channel;
  engine_.Song().SelectExclusive(channel);
  if (!nameButtonDown) {
    hide();
    return;
  }
  FillControls();
  // "Auto arrange": a window that comes up for an unfolded channel sits beside the rows.
  if (isHidden() && parentWidget() && !engine_.Song().Channel(channel).zipped &&
      settings_.ReadBool(MainSettingsKey("Auto Arrange"), true))
    move(parentWidget()->window()->x() + 96, y());
  show();
  raise();
}

void TChannelSettingsWindow::RestorePlace() {
  const auto x = settings_.ReadString(MainSettingsKey("ChanSetX"));
  const auto y = settings_.ReadString(MainSettingsKey("ChanSetY"));
  // The window moves only when both coordinates are stored. Otherwise it keeps the position it
  // already has.
  if (x && y) move(settings_.ReadInteger(MainSettingsKey("ChanSetX"), 0), settings_.ReadInteger(MainSettingsKey("ChanSetY"), 0));
  // Only the MIDI page is remembered as such; any other opens the sample page.
  pages_->setCurrentIndex(ChannelSheetPage(settings_.ReadInteger(MainSettingsKey("Settings sheet"), 1)));
}

void TChannelSettingsWindow::SavePlace() {
  settings_.WriteInteger(MainSettingsKey("ChanSetX"), x());
  settings_.WriteInteger(MainSettingsKey("ChanSetY"), y());
  settings_.WriteInteger(MainSettingsKey("Settings sheet"), ChannelSheetToStore(pages_->currentIndex()));
  favourites_.Save(settings_);
}

// NeighbourChannel picks the channel one step in the given direction. The emit then lets the rows
// put that channel's name button down and repaint.
void TChannelSettingsWindow::SwitchChannel(int direction) {
  const int next = NeighbourChannel(channel_, engine_.Song().ChannelCount(), direction);
  ShowForChannel(next, true);
  emit ChannelPicked(next);
}

void TChannelSettingsWindow::RowVolumeOrMuteChanged(int channel) {
  if (channel != channel_ || !isVisible()) return;
  const TChannel& ch = engine_.Song().Channel(channel_);
  // filling_ is raised around these two updates, as in FillControls. A checked mute box means the
  // channel is off.
  filling_ = true;
  volWheel_->SetValue(ch.volume);
  muteBox_->setChecked(!ch.on);
  filling_ = false;
}

bool TChannelSettingsWindow::ChannelSwitchKeysAllowed() const {
  QWidget* focus = focusWidget();
  // While a combo box or the delay slider has focus, this returns false, so those controls keep
  // their own Page Up/Down handling.
  return !qobject_cast<QComboBox*>(focus) && !qobject_cast<TTrackSlider*>(focus);
}

void TChannelSettingsWindow::keyPressEvent(QKeyEvent* e) {
  // Key presses that reach the window itself go through the same filter as its children's keys.
  // Only keys the filter does not consume fall through to QWidget.
  if (eventFilter(this, e)) return;
  QWidget::keyPressEvent(e);
}

void TChannelSettingsWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Each time the window appears, the grid reselects the cell of the current drum note.
  SyncNoteGrid();
}

void TChannelSettingsWindow::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // A spontaneous hide, one that comes from the window system, neither saves the place nor
  // releases the name buttons. A hide from the program does both: the emit leads to every name
  // button being raised.
  if (e->spontaneous()) return;
  SavePlace();
  emit NameButtonReleased(channel_);
}

void TChannelSettingsWindow::UpdateCaption() {
  setWindowTitle(QString::fromStdString(ChannelSettingsCaption(engine_.Song().Channel(channel_).name)));
}

void TChannelSettingsWindow::FillControls() {
  // If the channel index is stale, it falls back to channel 0 before any channel is read.
  if (channel_ >= engine_.Song().ChannelCount()) channel_ = 0;
  const TChannel& ch = engine_.Song().Channel(channel_);
  filling_ = true;
  UpdateCaption();
  const QString name = QString::fromStdString(ch.name);
  if (nameEdit_->text() != name) nameEdit_->setText(name);  // keeps the cursor while typing
  volWheel_->SetValue(ch.volume);
  panWheel_->SetValue(ch.pan);
  FillMidiPage();
  muteBox_->setChecked(!ch.on);
  QPalette swatch = colourSample_->palette();
  // The colour keeps red in the low byte. For example, 0x00FF8040 gives red 0x40, green 0x80 and
  // blue 0xFF.
  swatch.setColor(QPalette::Window, QColor(ch.colour & 0xFF, (ch.colour >> 8) & 0xFF, (ch.colour >> 16) & 0xFF));
  colourSample_->setPalette(swatch);
  const int number = ctrlNumSelect_->Value();
  // The value box shows the stored value of whichever controller number is currently picked, and
  // only for numbers 0..127.
  if (number >= 0 && number < 128) ctrlValSelect_->SetValue(ch.controllers[static_cast<size_t>(number)]);
  FillDelayPage();
  FillLists();
  FillSamplePage();
  FillPitchPage();
  scope_->SetSample(&ch.sample);
  scope_->update();
  if (!ch.sampleFileName.empty()) {
    const std::string located = engine_.Samples().LocateSample(ch.sampleFileName);
    // The recent list gets the path LocateSample finds, or the stored name when it finds none.
    recent_.Add(located.empty() ? ch.sampleFileName : located);
  }
  FillRecentBox();
  filling_ = false;
}

void TChannelSettingsWindow::FillMidiPage() {
  const TChannel& ch = engine_.Song().Channel(channel_);
  noteSelect_->SetValue(ch.drumNote);
  noteLabel_->setText(QString::fromStdString(DrumNoteLabel(ch.drumNote)));
  SyncNoteGrid();
  chanSelect_->setCurrentIndex(ch.midiChannel);
  patchSelect_->SetValue(ch.midiProgram);
  bankSelect_->SetValue(ch.midiBank);
}

void TChannelSettingsWindow::SyncNoteGrid() {
  const TNoteGridCell cell = NoteGridCell(engine_.Song().Channel(channel_).drumNote);
  // gridGuard_ is raised only around this programmatic change of the current cell.
  gridGuard_ = true;
  noteGrid_->setCurrentCell(cell.row, cell.column);
  gridGuard_ = false;
}

void TChannelSettingsWindow::FillDelayPage() {
  const TChannel& ch = engine_.Song().Channel(channel_);
  delayFeedWheel_->SetValue(ch.delayFeedback);
  delayPanWheel_->SetValue(ch.delayPan);
  delayPitchWheel_->SetValue(ch.delayPitch);
  delayResoWheel_->SetValue(ch.delayResonance);
  delayCutOffWheel_->SetValue(ch.delayCutoff);
  echoSelect_->SetValue(ch.echoes);
  delaySlider_->SetPosition(ch.delayTime);
  shuffleBox_->setChecked(ch.delayFollowsShuffle);
}

void TChannelSettingsWindow::FillLists() {
  const TSong& song = engine_.Song();
  // std::exchange keeps the caller's filling_ value and restores it at the end. When this runs
  // inside FillControls, the flag stays raised until FillControls itself clears it.
  const bool wasFilling = std::exchange(filling_, true);
  // The blockers silence both lists' signals while they are cleared and refilled. They lift again
  // when the function returns.
  const QSignalBlocker mixBlocker(mixList_), randBlocker(randList_);
  mixList_->clear();
  randList_->clear();
  for (int c = 0; c < song.ChannelCount(); ++c) {
    const QString text = QString::fromStdString(song.ChannelListText(c));
    mixList_->addItem(text);
    randList_->addItem(text);
  }
  if (channel_ < song.ChannelCount()) {
    const TChannel& ch = song.Channel(channel_);
    // A mix target or group member outside the list's range, such as -1, selects nothing.
    if (ch.mixTarget >= 0 && ch.mixTarget < mixList_->count()) mixList_->setCurrentRow(ch.mixTarget);
    for (int32_t member : ch.randomGroup)
      if (member >= 0 && member < randList_->count()) randList_->item(member)->setSelected(true);
  }
  filling_ = wasFilling;
}

void TChannelSettingsWindow::FillSamplePage() {
  const TChannel& ch = engine_.Song().Channel(channel_);
  fxWheel_->SetValue(ch.feedback);
  fxSineVolWheel_->SetValue(ch.tremoloDepth);
  fxSineWheel_->SetValue(ch.tremoloRate);
  fx3Wheel_->SetValue(ch.timeWarp);
  attackWheel_->SetValue(ch.attack);
  decayWheel_->SetValue(ch.decay);
  resWheel_->SetValue(ch.resonance);
  cutOffWheel_->SetValue(ch.cutoff);
  preAmpWheel_->SetValue(ch.preamp);
  stDelWheel_->SetValue(ch.stereoDelay);
  fadeBox_->setChecked(ch.fadeLeftToRight);
  reverseBox_->setChecked(ch.reverseStereo);
  reverseSampleBox_->setChecked(ch.reverseSample);
  cutSelect_->SetValue(ch.sample.cutGroup);
  cutBySelect_->SetValue(ch.sample.cutByGroup);
  stretchSelect_->SetValue(ch.stretch);
}

void TChannelSettingsWindow::FillPitchPage() {
  const TChannel& ch = engine_.Song().Channel(channel_);
  pitchableBox_->setChecked(ch.pitchable);
  keyboard_->SetMiddleNote(ch.middleNote);
  middleNoteLabel_->setText(QString::fromStdString(MiddleNoteLabel(ch.middleNote)));
}

void TChannelSettingsWindow::FillRecentBox() {
  // The box's signals are blocked during the refill, so rebuilding the recent list is not reported
  // as a file being picked.
  const QSignalBlocker blocker(fileNameBox_);
  fileNameBox_->clear();
  for (const std::string& name : recent_.Names()) fileNameBox_->addItem(QString::fromStdString(name));
  fileNameBox_->setCurrentIndex(recent_.Selected());
}
