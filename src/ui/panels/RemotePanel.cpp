/*
 * Builds the panel of master controls and ties them to the engine's song, sequencer and mixer. The
 * controls are the pattern pad and spinner, the tempo display with its spinner and preset menu,
 * four wheel and editor buttons, the loop and start buttons, five master sliders, and a wave scope
 * with a peak meter. User changes flow from each control's signal to an engine setter. The Show*
 * methods go the other way, writing engine values into the controls while a flag or signal blocker
 * keeps them from writing back. A timer checked against an elapsed clock calls ScopeTick at a
 * steady rate; StartScopeTimer resets the clock and the tick count, so it must run before ticks
 * are counted.
 */
#include "ui/panels/RemotePanel.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "engine/Engine.h"
#include "frontend/LabelTexts.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/PatternPad.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/SegmentDisplay.h"
#include "ui/controls/Slider.h"
#include "ui/controls/UiHelpers.h"
#include "ui/controls/WaveScope.h"
#include "ui/skin/Style.h"

namespace {

constexpr uint32_t kScopeBack = 2109440;
constexpr uint32_t kScopeCentre = 4543744;
constexpr uint32_t kScopeTrace = 11518310;
// The timer wakes a little more often than the tick rate and catches up by the clock, so
// the meter falls at the same speed whatever the timer's precision.
constexpr int kScopeTimerMs = 15;
// This caps the ticks run per wakeup: after a long stall at most 4 run, and the older ones are
// dropped.
constexpr int kMaxCatchUpTicks = 4;

// Every widget named here also ends up in the style's namedControls through AddStyleTargets.
void Name(QWidget* w, const char* name, const char* hint) {
  w->setObjectName(name);
  if (hint) SetHint(w, hint);
}

}  // namespace

TRemotePanel::TRemotePanel(TEngine& engine, const TStyle& style, QWidget* parent)
    : TWallpaperPanel(parent), engine_(engine), style_(style) {
  setObjectName("MenuPic");
  resize(kWidth, kHeight);
  BuildScope();
  BuildPatternAndTempo();
  BuildFxButtons();
  BuildTransport();
  BuildSliders();
  ShowSongValues();
}

void TRemotePanel::BuildScope() {
  pad_ = new TPatternPad(this);
  Name(pad_, "PatPad", "|Select pattern");
  pad_->move(13, 6);
  pad_->SetPictures(&style_.patPad);
  // The spinner's value follows the pad's choice.
  connect(pad_, &TPatternPad::OnChange, this, [this](int v) { patUpDown_->SetValue(v); });

  scope_ = new TWaveScope(this);
  Name(scope_, "MixScope", nullptr);
  scope_->setGeometry(92, 0, 49, 23);
  scope_->SetBackColor(kScopeBack);
  scope_->SetCenterColor(kScopeCentre);
  scope_->SetLineColor(kScopeTrace);
  // Each click on the scope cycles its style through 0, 1, 2 and back to 0.
  connect(scope_, &TWaveScope::OnMouseDown, this, [this](Qt::MouseButton) { SetScopeStyle((ScopeStyle() + 1) % 3); });

  scopeButton_ = new TImageButton(this);
  Name(scopeButton_, "ScopeButton", "|Switch visual");
  scopeButton_->setGeometry(146, 5, 12, 13);
  connect(scopeButton_, &TImageButton::OnClick, this, [this] { SetScopeEnabled(scopeButton_->Down()); });

  meter_ = new TPeakMeter(this);
  Name(meter_, "MixVolumeter", nullptr);
  meter_->setGeometry(162, 0, 49, 24);

  scopeTimer_ = new QTimer(this);
  scopeTimer_->setTimerType(Qt::PreciseTimer);
  scopeTimer_->setInterval(kScopeTimerMs);
  connect(scopeTimer_, &QTimer::timeout, this, [this] {
    // Catch-up trace: with due 10 and 3 done, ticks = min(7, 4) = 4, and done first jumps to
    // max(3, 6) = 6, so the loop ends at 10. In the normal case, with due 5 and 4 done, one tick
    // runs.
    const int64_t due = scopeClock_.elapsed() * kScopeTicksPerSecond / 1000;
    const int64_t ticks = std::min<int64_t>(due - scopeTicksDone_, kMaxCatchUpTicks);
    scopeTicksDone_ = std::max(scopeTicksDone_, due - kMaxCatchUpTicks);
    for (int64_t i = 0; i < ticks; ++i) {
      ++scopeTicksDone_;
      ScopeTick();
    }
  });
}

void TRemotePanel::BuildPatternAndTempo() {
  patNumDig_ = new TSegmentDisplay(this);
  Name(patNumDig_, "PatNumDig", "|Select pattern");
  patNumDig_->setGeometry(81, 48, 30, 15);
  patNumDig_->SetFormatWidth(3);
  patNumDig_->SetValue(1);
  patUpDown_ = new TDragSpinner(this);
  Name(patUpDown_, "PatUpDown", "|Select pattern");
  patUpDown_->setGeometry(117, 42, 16, 26);
  patUpDown_->SetMin(1);
  patUpDown_->SetMax(999);
  patUpDown_->SetMoveSpeed(4);
  patUpDown_->SetValue(1);
  // Dragging the spinner changes the edited pattern through the edit commands.
  connect(patUpDown_, &TDragSpinner::OnChange, this, [this] { engine_.Edit().PatternSelectorChange(patUpDown_->Value()); });

  bpmDig_ = new TSegmentDisplay(this);
  Name(bpmDig_, "BPMDig", "|Adjust Tempo");
  bpmDig_->setGeometry(170, 48, 30, 15);
  bpmDig_->SetFormatWidth(3);
  bpmDig_->SetValue(kDefaultTempo);
  bpmUpDown_ = new TDragSpinner(this);
  Name(bpmUpDown_, "BPMUpDown", "|Adjust Tempo");
  bpmUpDown_->setGeometry(206, 42, 16, 26);
  bpmUpDown_->SetMin(kMinTempo);
  bpmUpDown_->SetMax(kMaxTempo);
  bpmUpDown_->SetMoveSpeed(4);
  bpmUpDown_->SetValue(kDefaultTempo);
  connect(bpmUpDown_, &TDragSpinner::OnChange, this, [this] {
    // ShowTempo sets showingTempo_, so showing a song's tempo does not send it back to the
    // sequencer; the digits are updated in either case.
    if (!showingTempo_) engine_.Sequencer().SetTempo(bpmUpDown_->Value());
    bpmDig_->SetValue(bpmUpDown_->Value());
  });

  tempoMenu_ = new QMenu(this);
  tempoMenu_->setObjectName("PopupMenu1");
  for (int bpm : kTempoPresets) {
    QAction* a = tempoMenu_->addAction(QString::fromStdString(TempoPresetText(bpm)));
    a->setData(bpm);
    // A preset sets the spinner, the same control that a drag changes.
    connect(a, &QAction::triggered, this, [this, bpm] { bpmUpDown_->SetValue(bpm); });
  }
  connect(bpmDig_, &TSegmentDisplay::OnMouseDown, this, [this](Qt::MouseButton button) {
    if (button == Qt::RightButton) tempoMenu_->popup(QCursor::pos());
  });
}

void TRemotePanel::BuildFxButtons() {
  const char* names[4] = {"FXVolBtn", "FXPitchBtn", "FXDrawBtn", "FXNoteBtn"};
  const char* hints[4] = {"|Panning / Volume Wheels", "|Pitch / Mix Wheels", "|Graph Edit", "|Keyboard Edit"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new TImageButton(this);
    Name(b, names[i], hints[i]);
    b->setGeometry(231 + 23 * i, 55, 22, 16);
    b->SetILIndex(2 * i);
    connect(b, &TImageButton::OnClick, this, [this, i] { FxClicked(i); });
    fx_[static_cast<size_t>(i)] = b;
  }
}

void TRemotePanel::FxClicked(int i) {
  TImageButton* b = fx_[static_cast<size_t>(i)];
  if (i < 2) {
    // Buttons 0 and 1 select a wheel mode: button i down gives mode i+1, and up gives 0.
    // SetWheelMode then releases the other button.
    SetWheelMode(b->Down() ? i + 1 : 0);
    return;
  }
  // Graph and keyboard editing share one editor: one button at a time.
  if (b->Down()) fx_[static_cast<size_t>(i == 2 ? 3 : 2)]->SetDown(false);
  // The signal carries true for graph editing and false for keyboard editing, along with the
  // button's new state.
  emit EditorButtonClicked(i == 2, b->Down());
}

void TRemotePanel::SetWheelMode(int mode) {
  // The buttons always show the clamped mode, but the song is written and the signal emitted only
  // on a change.
  mode = std::clamp(mode, 0, 2);
  fx_[0]->SetDown(mode == 1);
  fx_[1]->SetDown(mode == 2);
  if (engine_.Song().WheelMode() == mode) return;
  engine_.Song().SetWheelMode(mode);
  emit WheelModeChanged(mode);
}

int TRemotePanel::WheelMode() const { return engine_.Song().WheelMode(); }

void TRemotePanel::BuildTransport() {
  loop_ = new TImageButton(this);
  Name(loop_, "LoopButton", "|Loop patterns");
  loop_->setGeometry(256, 6, 27, 42);
  connect(loop_, &TImageButton::OnClick, this, [this] {
    // The button's new state reaches the sequencer before its click handler runs.
    engine_.Sequencer().SetLoopButtonDown(loop_->Down());
    engine_.Sequencer().LoopButtonClick();
  });
  connect(loop_, &TImageButton::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers) {
    if (button == Qt::RightButton) emit PlaylistRequested();
  });

  start_ = new TImageButton(this);
  Name(start_, "StartButton", "|Start playing");
  start_->setGeometry(291, 6, 27, 42);
  connect(start_, &TImageButton::OnClick, this, [this] {
    engine_.Sequencer().SetStartButtonDown(start_->Down());
    engine_.Sequencer().StartButtonClick(TSender::StartButton);
  });
  // A right click pauses, as the space bar does.
  connect(start_, &TImageButton::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers) {
    if (button != Qt::RightButton) return;
    engine_.Sequencer().ToggleStart(TSender::MainWindow);
    // After the toggle, the button shows whatever state the sequencer reports.
    start_->SetDown(engine_.Sequencer().StartButtonDown());
  });
}

void TRemotePanel::BuildSliders() {
  struct Setup {
    const char* name;
    const char* hint;
    int min, max, page;
  };
  const Setup setups[5] = {
      {"MainVolSlider", "|Main Volume", 0, kMaxMainVolume, 8},
      {"ShuffleSlider", "|Shuffle", 0, kMaxShuffle, 8},
      {"MainPitchSlider", "|Main Pitch", -kMaxMainPitch, kMaxMainPitch, 25},
      {"MainResoSlider", "|Main Resonance", 0, kMainResonanceMax, 4},
      {"MainCutOffSlider", "|Main Cutoff", 0, kMainCutoffMax, 4},
  };
  for (int i = 0; i < 5; ++i) {
    auto* s = new TTrackSlider(this);
    Name(s, setups[i].name, setups[i].hint);
    // The sliders sit 16 pixels apart, starting at x = 312.
    s->setGeometry(312 + 16 * i, 0, 15, 71);
    s->SetRange(setups[i].min, setups[i].max);
    s->SetPageSize(setups[i].page);
    s->SetLineSize(1);
    s->SetnBigTicks(3);
    s->SetTickMarks(TTrackSlider::TicksBoth);
    s->SetCanGetFocus(false);
    const auto which = static_cast<TSlider>(i);
    connect(s, &TTrackSlider::OnChange, this, [this, which] { SliderChanged(which); });
    sliders_[static_cast<size_t>(i)] = s;
  }
  // A right press on the pitch slider centres it.
  sliders_[MainPitch]->installEventFilter(this);
  // The knob gets the filter as well, because a right press can land on either the slider or its
  // knob.
  sliders_[MainPitch]->Knob()->installEventFilter(this);
}

bool TRemotePanel::eventFilter(QObject* watched, QEvent* event) {
  TTrackSlider* pitch = sliders_[MainPitch];
  if ((watched == pitch || watched == pitch->Knob()) && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    // Position 0 means pitch 0, since the pitch is the negated position.
    pitch->SetPosition(0);
    SliderChanged(MainPitch);
    return true;
  }
  return TWallpaperPanel::eventFilter(watched, event);
}

void TRemotePanel::SliderChanged(TSlider which) {
  TSong& song = engine_.Song();
  const int position = sliders_[which]->Position();
  switch (which) {
    case MainVolume:
      // Volume is inverted: position 0 gives kMaxMainVolume, and position 10 gives kMaxMainVolume
      // − 10.
      song.SetMainVolume(kMaxMainVolume - position);
      emit Hint(QString::fromStdString(MainVolumeHintText(song.MainVolume())));
      break;
    case Shuffle:
      song.SetShuffle(position);
      emit Hint(QString::fromStdString(ShuffleHintText(song.Shuffle())));
      break;
    case MainPitch:
      song.SetMainPitch(-position);
      emit Hint(QString::fromStdString(MainPitchHintText(song.MainPitch())));
      break;
    case MainResonance: song.SetMainResonancePosition(position); break;
    case MainCutoff: song.SetMainCutoffPosition(position); break;
  }
}

// These are the inverse mappings of SliderChanged, so a shown value maps back to the same song
// value.
void TRemotePanel::ShowSlider(TSlider which) {
  const TSong& song = engine_.Song();
  int position = 0;
  switch (which) {
    case MainVolume: position = kMaxMainVolume - song.MainVolume(); break;
    case Shuffle: position = song.Shuffle(); break;
    case MainPitch: position = -song.MainPitch(); break;
    case MainResonance: position = song.MainResonancePosition(); break;
    case MainCutoff: position = song.MainCutoffPosition(); break;
  }
  sliders_[which]->SetPosition(position);
}

void TRemotePanel::ShowSongValues() {
  for (int i = 0; i < 5; ++i) ShowSlider(static_cast<TSlider>(i));
  ShowTempo(engine_.Song().Tempo());
  ShowPattern(engine_.Song().EditedPattern());
  ShowStartButton(engine_.Sequencer().StartButtonDown());
  loop_->SetDown(engine_.Sequencer().LoopButtonDown());
  // This runs last. The song already holds this mode, so only the buttons change and no signal is
  // emitted.
  SetWheelMode(engine_.Song().WheelMode());
}

void TRemotePanel::ShowPattern(int pattern) {
  patNumDig_->SetValue(pattern);
  pad_->SetValue(pattern);
  // The blocker keeps the spinner from feeding the shown pattern back into PatternSelectorChange;
  // when the value already matches, SetValue is skipped.
  if (patUpDown_->Value() != pattern) {
    const QSignalBlocker quiet(patUpDown_);
    patUpDown_->SetValue(pattern);
  }
}

void TRemotePanel::ShowTempo(int bpm) {
  // The flag is set only around SetValue, so the spinner's handler knows the value comes from the
  // song.
  showingTempo_ = true;
  bpmUpDown_->SetValue(bpm);
  showingTempo_ = false;
  bpmDig_->SetValue(bpm);
}

void TRemotePanel::ShowStartButton(bool down) { start_->SetDown(down); }

bool TRemotePanel::ScopeEnabled() const { return scopeButton_->Down(); }

void TRemotePanel::SetScopeEnabled(bool on) {
  scopeButton_->SetDown(on);
  engine_.Mixer().SetVisual(on);
  if (on) return;
  // Switched off: nothing stays on the displays.
  scope_->SetSample(nullptr);
  engine_.Mixer().leftPeak.store(0);
  engine_.Mixer().rightPeak.store(0);
  meter_->SetLeftPeak(0);
  meter_->SetRightPeak(0);
  scope_->update();
  meter_->update();
}

int TRemotePanel::ScopeStyle() const { return scope_->Style(); }

void TRemotePanel::SetScopeStyle(int style) {
  scope_->SetStyle(std::clamp(style, 0, 2));
  emit ScopeStyleChanged(scope_->Style());
}

void TRemotePanel::StartScopeTimer() {
  scopeClock_.start();
  // The clock and the tick count are reset together, so the first timeout counts from zero.
  scopeTicksDone_ = 0;
  scopeTimer_->start();
}

void TRemotePanel::StopScopeTimer() {
  scopeTimer_->stop();
  scope_->SetSample(nullptr);
}

bool TRemotePanel::ScopeTimerActive() const { return scopeTimer_->isActive(); }

namespace {
// The meter shows the peak clamped to 0..32767, keeps it so and lowers it by one tick's fall;
// the mix thread may raise it at the same time.
int32_t ShowAndLower(std::atomic<int32_t>& peak) {
  // This is a compare-and-swap loop. When the mix thread changes the peak in between, seen picks
  // up the new value and the clamp runs again. The stored value is shown − kPeakFallPerTick and
  // may drop below zero; the next clamp brings it back to 0. A peak of 40000 is shown as 32767.
  int32_t seen = peak.load(std::memory_order_relaxed);
  int32_t shown = 0;
  do {
    shown = std::clamp(seen, 0, 32767);
  } while (!peak.compare_exchange_weak(seen, shown - TRemotePanel::kPeakFallPerTick));
  return shown;
}
}  // namespace

void TRemotePanel::ScopeTick() {
  if (scopeButton_->Down()) {
    TMixer& mixer = engine_.Mixer();
    // Only a ready block is copied; otherwise the scope keeps painting its previous copy.
    if (mixer.ScopeBlockReady()) {
      // A copy, so that the mix thread may fill the block again while the scope paints.
      const TSampleData& block = mixer.ScopeBlock();
      scopeSample_.data.assign(block.data.begin(), block.data.end());
      scopeSample_.frames = block.frames;
      scopeSample_.playLength = block.playLength;
      // The mixer is told only after the copy, so it does not refill the block while it is being
      // read.
      mixer.ScopeBlockShown();
      scope_->SetSample(&scopeSample_);
    }
    meter_->SetLeftPeak(ShowAndLower(mixer.leftPeak));
    meter_->SetRightPeak(ShowAndLower(mixer.rightPeak));
    meter_->update();
  }
  // ScopeTicked is emitted on every tick, even with the scope switched off.
  emit ScopeTicked();
}

void TRemotePanel::StyleLoaded() { pad_->ImagesChanged(); }

void TRemotePanel::AddStyleTargets(TStyleTargets& t) {
  t.menuPic = this;
  t.scope = scope_;
  t.volumeter = meter_;
  t.loopButton = loop_;
  t.startButton = start_;
  t.scopeButton = scopeButton_;
  t.fxButtons.assign(fx_.begin(), fx_.end());
  t.upDowns.push_back(patUpDown_);
  t.upDowns.push_back(bpmUpDown_);
  t.digits.push_back(patNumDig_);
  t.digits.push_back(bpmDig_);
  t.masterSliders.assign(sliders_.begin(), sliders_.end());
  // Only direct children with a non-empty name are added, which includes the tempo menu.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!w->objectName().isEmpty()) t.namedControls.push_back(w);
}
