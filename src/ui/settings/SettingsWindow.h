#pragma once
// TSettingsWindow ("Settings"): the program's preferences on four pages. "MIDI": the sync
// input and the output device, the bank select method. "WAV": the sound output, its
// format, the mixing buffer's two sliders, underruns and CPU usage, the rendering method
// and surround. "General": the window and loading options, the style and the file-type
// association. "Plugins": the DSP plugin switch.
//
// Devices act on the engine at once; the options go into the main window's settings
// (host.options), which applies them through host.optionsChanged and writes them at exit.
//
// Built in SettingsWindowBuild.cpp (widgets), bound in SettingsWindowBind.cpp (controls to
// the engine and the options) and refreshed in SettingsWindowRefresh.cpp (engine and
// options to controls, the live labels).
#include <QPointer>

#include "frontend/SettingsWindowRules.h"
#include "ui/panels/SideWindows.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class TTrackSlider;

class TSettingsWindow : public TSettingsSideWindow {
  Q_OBJECT
 public:
  static constexpr int kSlowUsageMs = 1000;
  static constexpr int kFastUsageMs = 10;

  explicit TSettingsWindow(const TSideWindowHost& host);
  ~TSettingsWindow() override;
  static std::unique_ptr<TSettingsSideWindow> Make(const TSideWindowHost& host);

  void ShowPage(int page) override;
  void ShowForFailedDevice(bool midiPage) override;
  void ShowUnderruns(int count) override;

  QTabWidget* Pages() const { return pages_; }
  QComboBox* MidiInputBox() const { return midiInput_; }
  QComboBox* MidiOutputBox() const { return midiOutput_; }
  QComboBox* SoundOutputBox() const { return soundOutput_; }
  QComboBox* StyleBox() const { return styleBox_; }
  TTrackSlider* BufferSlider() const { return bufferSlider_; }
  TTrackSlider* AheadSlider() const { return aheadSlider_; }
  QLabel* FormatLabel() const { return formatLabel_; }
  QLabel* UnderrunsLabel() const { return underrunsLabel_; }
  QLabel* UsageLabel() const { return usageLabel_; }
  QTimer* UsageTimer() const { return usageTimer_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // SettingsWindowBuild.cpp
  QWidget* BuildMidiPage();
  QWidget* BuildWavPage();
  QWidget* BuildGeneralPage();
  QWidget* BuildPluginsPage();
  QCheckBox* NewOption(QWidget* parent, const char* name, const char* text, bool TMainWindowSettings::*option);
  TTrackSlider* NewMixSlider(QWidget* parent, const char* name);
  // SettingsWindowBind.cpp
  void BindMidiPage();
  void BindWavPage();
  void BindGeneralPage();
  void BindPluginsPage();
  void BindHelpKey();
  void SoundOutputChanged(int index);
  void BufferSliderChanged();
  void AheadSliderChanged();
  void ApplySliders(TMixSliders sliders);
  void Associate();
  void OptionsChanged();
  // SettingsWindowRefresh.cpp
  void FillControls();
  void FillDeviceLists();
  void ShowSliders(TMixSliders sliders);
  void ShowFormat();
  void UsageTick();
  void ToggleUsageSpeed();

  TSideWindowHost host_;
  TEngine& engine_;
  bool filling_ = false;
  bool placed_ = false;
  TMixSliders sliders_;

  QTabWidget* pages_ = nullptr;
  // MIDI
  QComboBox* midiInput_ = nullptr;
  QComboBox* midiOutput_ = nullptr;
  QButtonGroup* bankMethod_ = nullptr;
  // WAV
  QComboBox* soundOutput_ = nullptr;
  QLabel* formatLabel_ = nullptr;
  QLabel* bufferLabel_ = nullptr;
  TTrackSlider* bufferSlider_ = nullptr;
  QLabel* aheadLabel_ = nullptr;
  TTrackSlider* aheadSlider_ = nullptr;
  QLabel* underrunsLabel_ = nullptr;
  QLabel* usageLabel_ = nullptr;
  QTimer* usageTimer_ = nullptr;
  QButtonGroup* remainder_ = nullptr;
  QCheckBox* surround_ = nullptr;
  // General
  std::vector<std::pair<QCheckBox*, bool TMainWindowSettings::*>> options_;
  QComboBox* styleBox_ = nullptr;
  QPushButton* associate_ = nullptr;
  // Plugins
  QCheckBox* plugin_ = nullptr;
};
