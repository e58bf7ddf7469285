#pragma once
// The remote-control panel of the main window: transport, tempo, pattern selection, the
// master sliders, the wheel and editor buttons, and the scope with its peak meter. Every
// control writes the engine; ShowSongValues() brings the controls back to the engine's
// values (after a load, at start-up).
#include <QElapsedTimer>
#include <array>

#include "model/SampleData.h"
#include "ui/skin/WallpaperPanel.h"

class QMenu;
class QTimer;
class TEngine;
class TImageButton;
class TDragSpinner;
class TSegmentDisplay;
class TTrackSlider;
class TWaveScope;
class TPeakMeter;
class TPatternPad;
class TStyle;
struct TStyleTargets;

class TRemotePanel : public TWallpaperPanel {
  Q_OBJECT
 public:
  static constexpr int kWidth = 391;
  static constexpr int kHeight = 71;
  static constexpr int kScopeTicksPerSecond = 64;
  static constexpr int kPeakFallPerTick = 4096;
  enum TSlider { MainVolume, Shuffle, MainPitch, MainResonance, MainCutoff };

  // The style lends the pattern pad its pictures.
  TRemotePanel(TEngine& engine, const TStyle& style, QWidget* parent = nullptr);

  void AddStyleTargets(TStyleTargets& targets);
  // After a style load: the pad takes its picture's size.
  void StyleLoaded();
  // Tempo, pattern, transport buttons and sliders from the engine.
  void ShowSongValues();
  void ShowPattern(int pattern);   // PatNumDig and the pad
  void ShowTempo(int bpm);         // BPMDig and BPMUpDown, without running SetTempo again
  void ShowStartButton(bool down);

  // Wheel mode 0 none, 1 pan/volume, 2 pitch/mix; the FX buttons show it.
  void SetWheelMode(int mode);
  int WheelMode() const;

  // The scope and meter: running while ScopeButton is down.
  bool ScopeEnabled() const;
  void SetScopeEnabled(bool on);
  int ScopeStyle() const;
  void SetScopeStyle(int style);
  void StartScopeTimer();
  void StopScopeTimer();
  bool ScopeTimerActive() const;
  // One tick of the scope timer: new scope data is drawn, the meter drawn and lowered.
  void ScopeTick();
  const TSampleData& ScopeSample() const { return scopeSample_; }

  // Controls by role, for the window's keys and for tests.
  TImageButton* StartButton() const { return start_; }
  TImageButton* LoopButton() const { return loop_; }
  TImageButton* ScopeButton() const { return scopeButton_; }
  TImageButton* FxButton(int i) const { return fx_[static_cast<size_t>(i)]; }  // vol, pitch, draw, note
  TDragSpinner* PatUpDown() const { return patUpDown_; }
  TDragSpinner* BPMUpDown() const { return bpmUpDown_; }
  TSegmentDisplay* PatNumDig() const { return patNumDig_; }
  TSegmentDisplay* BPMDig() const { return bpmDig_; }
  TWaveScope* MixScope() const { return scope_; }
  TPeakMeter* MixVolumeter() const { return meter_; }
  TTrackSlider* Slider(TSlider which) const { return sliders_[which]; }
  TPatternPad* PatPad() const { return pad_; }
  QMenu* TempoMenu() const { return tempoMenu_; }

 signals:
  void Hint(const QString& text);
  void WheelModeChanged(int mode);
  // FXDrawBtn (graph) or FXNoteBtn clicked; down is the button's new state.
  void EditorButtonClicked(bool graph, bool down);
  void PlaylistRequested();          // right click on LoopButton
  void ScopeStyleChanged(int style);
  void ScopeTicked();                // after each scope tick (the dots window follows it)

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTransport();
  void BuildPatternAndTempo();
  void BuildSliders();
  void BuildFxButtons();
  void BuildScope();
  void FxClicked(int index);
  void SliderChanged(TSlider which);
  void ShowSlider(TSlider which);

  TEngine& engine_;
  const TStyle& style_;
  TImageButton* start_ = nullptr;
  TImageButton* loop_ = nullptr;
  TImageButton* scopeButton_ = nullptr;
  std::array<TImageButton*, 4> fx_{};
  TDragSpinner* patUpDown_ = nullptr;
  TDragSpinner* bpmUpDown_ = nullptr;
  TSegmentDisplay* patNumDig_ = nullptr;
  TSegmentDisplay* bpmDig_ = nullptr;
  TWaveScope* scope_ = nullptr;
  TPeakMeter* meter_ = nullptr;
  std::array<TTrackSlider*, 5> sliders_{};
  TPatternPad* pad_ = nullptr;
  QMenu* tempoMenu_ = nullptr;
  QTimer* scopeTimer_ = nullptr;
  QElapsedTimer scopeClock_;
  int64_t scopeTicksDone_ = 0;
  bool showingTempo_ = false;
  TSampleData scopeSample_;
};
