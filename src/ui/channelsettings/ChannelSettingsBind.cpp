// What the controls of the channel settings window do: each writes its value into the
// channel at once, sends MIDI where a synthesizer must follow, and marks the loop modified.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>

#include "engine/Engine.h"
#include "frontend/RowCommands.h"
#include "ui/channelsettings/ChannelSettingsWindow.h"
#include "ui/channelsettings/SampleOpenDialog.h"
#include "ui/controls/Knob.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/PianoKeyboard.h"
#include "ui/controls/Slider.h"
#include "ui/controls/WaveScope.h"

namespace {
// Channel colours hold red in the low byte (0x00BBGGRR), so red 0x11, green 0x22 and blue 0x33 map
// to 0x00332211 and back.
QColor FromChannelColour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t ToChannelColour(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}
}  // namespace

// Only raises the loop's modified flag; the handlers below call it after they store their value.
void TChannelSettingsWindow::Edited() { engine_.Song().SetModified(); }

// Messages go out one at a time, in the order the builder returned them.
void TChannelSettingsWindow::Send(const std::vector<TShortMessage>& messages) {
  for (const TShortMessage& m : messages) engine_.MidiOut().PutShort(m.status, m.data1, m.data2);
}

// Resends the current channel's bank, program and pan, using the bank method the sequencer is set
// to, so a synthesizer follows each change at once.
void TChannelSettingsWindow::SendPatchBankPan() {
  Send(PatchBankPanMessages(engine_.Song().Channel(channel_), engine_.Sequencer().BankSelectMethod()));
}

void TChannelSettingsWindow::BindHead() {
  TSong& song = engine_.Song();
  // Qt emits textEdited only when the user types, not when the window sets the text, so no filling
  // guard is needed here.
  connect(nameEdit_, &QLineEdit::textEdited, this, [this, &song](const QString& text) {
    song.SetChannelName(channel_, text.toStdString());
    UpdateCaption();
    Edited();
  });
  // Kept as a replaceable function so the colour click can ask for a colour. Custom slot 0 is
  // reset to the default channel colour each time, and a cancelled dialog returns no colour.
  pickColour = [this](const QColor& current) -> std::optional<QColor> {
    QColorDialog::setCustomColor(0, FromChannelColour(kDefaultChannelColour));  // "ColorA=00BAC8C8"
    const QColor chosen = QColorDialog::getColor(current, this, {}, QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  };
  // Left clicks on the colour sample are handled in eventFilter.
  colourSample_->installEventFilter(this);

  // Every knob move resends the pan, because the channel's pan is part of the set-up messages.
  connect(panWheel_, &TKnob::OnChange, this, [this, &song] {
    song.Channel(channel_).pan = panWheel_->Value();
    SendPatchBankPan();
    Edited();
  });
  // The channel's row shows its volume, so the row is told to redraw.
  connect(volWheel_, &TKnob::OnChange, this, [this, &song] {
    SetChannelVolume(song, channel_, volWheel_->Value());
    emit RowNeedsRefresh(channel_);
    Edited();
  });
  // Each preset moves the knob and also stores and sends the value itself.
  const std::pair<const char*, int> pans[] = {{"Left", 0}, {"Middle", 64}, {"Right", 127}};
  for (const auto& [text, value] : pans)
    connect(panMenu_->addAction(text), &QAction::triggered, this, [this, value, &song] {
      panWheel_->SetValue(value);
      song.Channel(channel_).pan = value;
      SendPatchBankPan();
      Edited();
    });
  const std::pair<const char*, int> volumes[] = {{"Max", 127}, {"Default", 100}};
  for (const auto& [text, value] : volumes)
    connect(volMenu_->addAction(text), &QAction::triggered, this, [this, value, &song] {
      volWheel_->SetValue(value);
      SetChannelVolume(song, channel_, value);
      emit RowNeedsRefresh(channel_);
      Edited();
    });
  // filling_ is true while the window shows stored values; a toggle during that time only displays
  // and writes nothing back.
  connect(muteBox_, &QCheckBox::toggled, this, [this, &song](bool muted) {
    if (filling_) return;
    SetChannelMuted(song, channel_, muted);
    emit RowNeedsRefresh(channel_);
    Edited();
  });
}

void TChannelSettingsWindow::BindMidiPage() {
  TSong& song = engine_.Song();
  // The list index is the MIDI channel, 0..15; -1 means the list has no current item.
  connect(chanSelect_, &QComboBox::currentIndexChanged, this, [this, &song](int index) {
    if (filling_ || index < 0) return;
    song.Channel(channel_).midiChannel = index;
    Edited();
  });
  connect(noteSelect_, &TNumberBox::OnChange, this, [this] {
    if (!filling_) ApplyDrumNote();
  });
  // Clicking a grid cell picks a note and then plays it on the channel's MIDI channel, so the
  // choice can be heard.
  connect(noteGrid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (gridGuard_ || filling_ || row < 0 || column < 0) return;
    const int note = NoteAtGridCell(column, row);
    noteSelect_->SetValue(note);  // applies it through its change
    Send(NotePreviewMessages(lastPreview_, engine_.Song().Channel(channel_).midiChannel, note));
  });
  // Patch and bank: -1 (none) to 127; either change sends bank, program and pan again.
  const std::pair<TNumberBox*, int8_t TChannel::*> programAndBank[] = {{patchSelect_, &TChannel::midiProgram},
                                                                      {bankSelect_, &TChannel::midiBank}};
  // One lambda per box stores the program or the bank through a member pointer; values outside
  // -1..127 are ignored, not clamped.
  for (const auto& [box, value] : programAndBank)
    connect(box, &TNumberBox::OnChange, this, [this, &song, box, value] {
      if (filling_) return;
      const int v = box->Value();
      if (v < -1 || v > 127) return;
      song.Channel(channel_).*value = static_cast<int8_t>(v);
      SendPatchBankPan();
      Edited();
    });
  // Choosing a controller number shows its stored preset in the value box. filling_ is raised
  // around SetValue so the value handler below neither stores nor sends, and the previous flag is
  // then restored so nested fills keep working.
  connect(ctrlNumSelect_, &TNumberBox::OnChange, this, [this, &song] {
    const int number = ctrlNumSelect_->Value();
    if (number < 0 || number > 127) return;
    const bool wasFilling = std::exchange(filling_, true);  // only shows the stored value
    ctrlValSelect_->SetValue(song.Channel(channel_).controllers[static_cast<size_t>(number)]);
    filling_ = wasFilling;
  });
  // Value -1 clears the preset; any other change is stored and sent at once on the channel's MIDI
  // channel.
  connect(ctrlValSelect_, &TNumberBox::OnChange, this, [this, &song] {
    if (filling_) return;
    const int number = ctrlNumSelect_->Value();
    const int value = ctrlValSelect_->Value();
    if (number < 0 || number > 127 || value < -1 || value > 127) return;
    TChannel& ch = song.Channel(channel_);
    ch.controllers[static_cast<size_t>(number)] = static_cast<int8_t>(value);
    Send(ControllerPresetMessages(ch.midiChannel, number, value));
    Edited();
  });
}

// A rejected note leaves the channel's drum note and its label unchanged, but the loop is still
// marked modified.
void TChannelSettingsWindow::ApplyDrumNote() {
  TSong& song = engine_.Song();
  const int note = noteSelect_->Value();
  if (DrumNoteAccepted(note)) {
    song.Channel(channel_).drumNote = static_cast<int8_t>(note);
    noteLabel_->setText(QString::fromStdString(DrumNoteLabel(note)));
    SyncNoteGrid();
  }
  Edited();
}

// Rebuilds the processed sample from the channel's settings, then points the scope at it again and
// repaints. While the window is filling, nothing is rebuilt or marked modified.
void TChannelSettingsWindow::ReprocessSample() {
  if (filling_) return;
  engine_.Samples().ReprocessChannelSample(channel_);
  scope_->SetSample(&engine_.Song().Channel(channel_).sample);
  scope_->update();
  Edited();
}

// There is no filling guard here: a knob change during filling still stores the value, and
// ReprocessSample then skips the rebuild.
void TChannelSettingsWindow::BindEffect(TKnob* knob, int32_t TChannel::*value) {
  connect(knob, &TKnob::OnChange, this, [this, knob, value] {
    engine_.Song().Channel(channel_).*value = knob->Value();
    ReprocessSample();
  });
}

void TChannelSettingsWindow::BindSamplePage() {
  TSong& song = engine_.Song();
  BindEffect(fxWheel_, &TChannel::feedback);
  BindEffect(fxSineVolWheel_, &TChannel::tremoloDepth);
  BindEffect(fxSineWheel_, &TChannel::tremoloRate);
  BindEffect(fx3Wheel_, &TChannel::timeWarp);
  BindEffect(attackWheel_, &TChannel::attack);
  BindEffect(decayWheel_, &TChannel::decay);
  BindEffect(resWheel_, &TChannel::resonance);
  BindEffect(cutOffWheel_, &TChannel::cutoff);
  BindEffect(preAmpWheel_, &TChannel::preamp);
  BindEffect(stDelWheel_, &TChannel::stereoDelay);
  // The three stereo and direction boxes share one handler through member pointers, and each
  // change rebuilds the sample.
  const std::pair<QCheckBox*, bool TChannel::*> boxes[] = {{fadeBox_, &TChannel::fadeLeftToRight},
                                                           {reverseBox_, &TChannel::reverseStereo},
                                                           {reverseSampleBox_, &TChannel::reverseSample}};
  for (const auto& [box, value] : boxes)
    connect(box, &QCheckBox::toggled, this, [this, &song, value](bool on) {
      if (filling_) return;
      song.Channel(channel_).*value = on;
      ReprocessSample();
    });

  // Stretch is counted in steps, and values that StretchAccepted rejects are ignored. Only the
  // modified flag is set, because the stretch takes effect when a voice is made.
  connect(stretchSelect_, &TNumberBox::OnChange, this, [this, &song] {
    if (filling_) return;
    const int v = stretchSelect_->Value();
    if (!StretchAccepted(v)) return;
    song.Channel(channel_).stretch = v;
    Edited();
  });
  const std::pair<const char*, int> stretches[] = {{"No stretching", 0}, {"4 dots", 4},      {"8 dots", 8},
                                                   {"1 pattern", 16},    {"2 patterns", 32}, {"4 patterns", 64},
                                                   {"8 patterns", 128}};
  // Menu entries only set the box, whose change handler above checks and stores the value; one
  // pattern is 16 steps, so 8 patterns is 128.
  for (const auto& [text, value] : stretches)
    connect(stretchMenuButton_->menu()->addAction(text), &QAction::triggered, this,
            [this, value] { stretchSelect_->SetValue(value); });

  connect(cutSelect_, &TNumberBox::OnChange, this, [this, &song] {
    if (filling_) return;
    StoreCutGroup(song, channel_, cutSelect_->Value());
    Edited();
  });
  connect(cutBySelect_, &TNumberBox::OnChange, this, [this, &song] {
    if (filling_) return;
    StoreCutByGroup(song, channel_, cutBySelect_->Value());
    Edited();
  });
  // Puts the channel in a free group as both its cut and its cut-by group, so each new hit cuts
  // the one before it; the boxes' own handlers do the storing.
  connect(cutItselfBtn_, &QToolButton::clicked, this, [this, &song] {
    const int group = FreeCutGroup(song, channel_);
    cutSelect_->SetValue(group);
    cutBySelect_->SetValue(group);
  });

  connect(loadButton_, &QToolButton::clicked, this, &TChannelSettingsWindow::OpenSampleDialog);
  // The combo's rows follow the order of the recent list; an index outside that list loads
  // nothing.
  connect(fileNameBox_, &QComboBox::activated, this, [this](int index) {
    const auto& paths = recent_.Paths();
    if (index < 0 || index >= static_cast<int>(paths.size())) return;
    LoadSampleFiles({QString::fromStdString(paths[static_cast<size_t>(index)])});
  });
  scope_->installEventFilter(this);
  // Opens on the current sample file when it can be located, or else in the samples folder; a
  // cancelled dialog returns an empty list.
  pickSampleFiles = [this] {
    TSampleOpenDialog dialog(engine_.Samples(), favourites_, settings_, this);
    const TChannel& ch = engine_.Song().Channel(channel_);
    const std::string located = ch.sampleFileName.empty() ? std::string() : engine_.Samples().LocateSample(ch.sampleFileName);
    if (!located.empty())
      dialog.selectFile(QString::fromStdString(located));
    else
      dialog.setDirectory(QString::fromStdString(engine_.Samples().SamplesFolder()));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
  };
}

void TChannelSettingsWindow::OpenSampleDialog() {
  const QStringList files = pickSampleFiles();
  if (!files.isEmpty()) LoadSampleFiles(files);
}

// Files go to consecutive channels starting at this one, adding channels past the end. For
// example, on channel 6 of 8, three files fill channels 6, 7 and a new channel 8.
void TChannelSettingsWindow::LoadSampleFiles(const QStringList& files) {
  TSong& song = engine_.Song();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  int channel = channel_;
  for (const QString& file : files) {
    if (channel >= song.ChannelCount()) song.AddChannel();
    engine_.Samples().LoadChannelSample(channel, file.toStdString(), true, false);
    recent_.Add(file.toStdString());
    ++channel;
  }
  song.SetModified();
  FillControls();
  // Restored only after FillControls, so the wait cursor covers the whole load.
  QApplication::restoreOverrideCursor();
}

void TChannelSettingsWindow::PreviewChannel() { engine_.Mixer().PreviewChannel(channel_); }

// Dragging from the scope offers the sample's file to other programs; nothing happens when the
// channel has no file or the file cannot be located.
void TChannelSettingsWindow::StartScopeDrag() {
  const TChannel& ch = engine_.Song().Channel(channel_);
  if (ch.sampleFileName.empty()) return;
  const std::string located = engine_.Samples().LocateSample(ch.sampleFileName);
  if (located.empty()) return;
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(located))});
  auto* drag = new QDrag(scope_);
  drag->setMimeData(mime);
  // exec blocks until the drop ends, and the drag owns the mime data.
  drag->exec(Qt::CopyAction);
}

void TChannelSettingsWindow::BindPitchPage() {
  TSong& song = engine_.Song();
  connect(pitchableBox_, &QCheckBox::toggled, this, [this, &song](bool on) {
    if (filling_) return;
    song.Channel(channel_).pitchable = on;
    Edited();
  });
  // Here the keyboard always sets the middle note, then plays the sample at the key's pitch.
  connect(keyboard_, &TPianoKeyboard::OnNoteOn, this, [this, &song](int note, int velocity) {
    song.Channel(channel_).middleNote = note;
    keyboard_->SetMiddleNote(note);
    middleNoteLabel_->setText(QString::fromStdString(MiddleNoteLabel(note)));
    Edited();
    PlayChannelNote(song, engine_.Mixer(), channel_, note, velocity);
  });
}

void TChannelSettingsWindow::BindDelayPage() {
  TSong& song = engine_.Song();
  // Delay settings are read only when echoes are made, so these knobs store the value and mark the
  // loop modified without rebuilding the sample.
  const std::pair<TKnob*, int32_t TChannel::*> knobs[] = {{delayFeedWheel_, &TChannel::delayFeedback},
                                                          {delayPanWheel_, &TChannel::delayPan},
                                                          {delayPitchWheel_, &TChannel::delayPitch},
                                                          {delayResoWheel_, &TChannel::delayResonance},
                                                          {delayCutOffWheel_, &TChannel::delayCutoff}};
  for (const auto& [knob, value] : knobs)
    connect(knob, &TKnob::OnChange, this, [this, &song, knob, value] {
      song.Channel(channel_).*value = knob->Value();
      Edited();
    });
  connect(echoSelect_, &TNumberBox::OnChange, this, [this, &song] {
    if (filling_) return;
    const int typed = echoSelect_->Value();
    StoreEchoes(song, channel_, typed);
    // The box is rewritten only when the typed value was out of range or the box was left empty,
    // so ordinary typing is not disturbed.
    if (ClampEchoes(typed) != typed || echoSelect_->text().isEmpty()) echoSelect_->SetValue(ClampEchoes(typed));
    Edited();
  });
  connect(delaySlider_, &TTrackSlider::OnChange, this, [this, &song] {
    // The position is in sixteenths of a step: 48 means three steps between echoes.
    song.Channel(channel_).delayTime = delaySlider_->Position();
    Edited();
  });
  delaySlider_->installEventFilter(this);  // right button: back to 48
  connect(shuffleBox_, &QCheckBox::toggled, this, [this, &song](bool on) {
    if (filling_) return;
    song.Channel(channel_).delayFollowsShuffle = on;
    Edited();
  });
}

void TChannelSettingsWindow::BindMixPage() {
  TSong& song = engine_.Song();
  connect(mixList_, &QListWidget::itemClicked, this, [this, &song](QListWidgetItem* item) {
    // The clicked row's index is stored as the mix target channel.
    StoreMixTarget(song, channel_, mixList_->row(item));
    Edited();
  });
  // The whole selection is read again on each change, so the stored group always matches the
  // list's selected rows.
  connect(randList_, &QListWidget::itemSelectionChanged, this, [this, &song] {
    if (filling_) return;
    std::vector<int> selected;
    for (int i = 0; i < randList_->count(); ++i)
      if (randList_->item(i)->isSelected()) selected.push_back(i);
    StoreRandomGroup(song, channel_, selected);
    Edited();
  });
  randList_->viewport()->installEventFilter(this);  // right button toggles
}

bool TChannelSettingsWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    // An open menu (the stretch, pan and volume menus) keeps its keys: Enter chooses there.
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // PageUp and PageDown move to the previous or next channel when ChannelSwitchKeysAllowed
    // permits it; the key is then consumed.
    if ((key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) && ChannelSwitchKeysAllowed()) {
      SwitchChannel(key->key() == Qt::Key_PageUp ? -1 : +1);
      return true;
    }
    // Enter anywhere in the window plays the channel's sample.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      PreviewChannel();
      return true;
    }
    return false;
  }
  // Events other than keys and mouse presses, moves and releases go to the base filter unchanged.
  if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease)
    return QWidget::eventFilter(watched, e);
  auto* mouse = static_cast<QMouseEvent*>(e);
  // A cancelled colour dialog changes nothing, but the click is still consumed.
  if (watched == colourSample_ && e->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
    TChannel& ch = engine_.Song().Channel(channel_);
    if (const auto chosen = pickColour(FromChannelColour(ch.colour))) {
      ch.colour = ToChannelColour(*chosen);
      FillControls();
      emit RowNeedsRefresh(channel_);  // the name button shows the new colour
      Edited();
    }
    return true;
  }
  if (watched == scope_) {
    // A left press plays the sample and arms a drag from the press point.
    if (e->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      scopePressed_ = true;
      scopePress_ = mouse->position().toPoint();
      PreviewChannel();
      return true;
    }
    // A move of at least the platform's drag distance with the left button held starts one drag
    // and disarms it.
    if (e->type() == QEvent::MouseMove && scopePressed_ && (mouse->buttons() & Qt::LeftButton) &&
        (mouse->position().toPoint() - scopePress_).manhattanLength() >= QApplication::startDragDistance()) {
      scopePressed_ = false;
      StartScopeDrag();
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) scopePressed_ = false;
    // Moves and releases not used here return false, so the scope still receives them.
    return false;
  }
  // The knob of the slider is a child of it: a right press there resets too.
  const bool onDelaySlider = watched == delaySlider_ || delaySlider_->isAncestorOf(qobject_cast<QWidget*>(watched));
  // A right press resets the delay time to 48, both on the slider and in the channel.
  if (onDelaySlider && e->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
    delaySlider_->SetPosition(48);
    engine_.Song().Channel(channel_).delayTime = 48;
    Edited();
    return true;
  }
  // A right press toggles the item under the cursor without clearing the others; the
  // selection-change handler then stores the new group.
  if (watched == randList_->viewport() && e->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
    if (QListWidgetItem* item = randList_->itemAt(mouse->position().toPoint())) item->setSelected(!item->isSelected());
    return true;
  }
  return QWidget::eventFilter(watched, e);
}
