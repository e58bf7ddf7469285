#pragma once
// TChannelSettingsWindow ("Channel settings"): the one window that edits every setting of
// one channel (the window's channel index). Each control writes straight into the channel
// as it changes and marks the loop modified; there is no OK or Cancel. Pages: "MIDI",
// "SAMPLE", "PITCH", "DELAY", "MIX".
//
// Built in ChannelSettingsBuild.cpp (widgets), bound in ChannelSettingsBind.cpp (controls to
// the song, MIDI and samples) and refreshed in ChannelSettingsRefresh.cpp (channel to
// controls, keys, channel switches).
//
// The owner (the main window) connects the channel rows: a name button click calls
// ShowForChannel; NameButtonReleased and ChannelPicked keep the rows' name buttons in step;
// RowNeedsRefresh asks the rows to show a volume, mute or colour set here, and
// RowVolumeOrMuteChanged goes the other way. The window follows the song's channel list by itself.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "frontend/ChannelSettingsRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QTableWidget;
class QTabWidget;
class QToolButton;
class TEngine;
class TKnob;
class TNumberBox;
class TPianoKeyboard;
class TSettingsStore;
class TTrackSlider;
class TWaveScope;

class TChannelSettingsWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 228;
  static constexpr int kClientHeight = 330;

  TChannelSettingsWindow(TEngine& engine, TSettingsStore& settings, QWidget* parent = nullptr);
  ~TChannelSettingsWindow() override;

  int ChannelIndex() const { return channel_; }
  // A channel row's name button: the channel is selected; up hides the window, down fills
  // the controls and shows it.
  void ShowForChannel(int channel, bool nameButtonDown);
  // Caption and every control from the channel, with the filling flag set.
  void FillControls();
  // Page Up (-1) / Page Down (+1): the previous or next channel, wrapping.
  void SwitchChannel(int direction);
  // The rows' volume knob or mute button changed this channel.
  void RowVolumeOrMuteChanged(int channel);
  const TRecentSamples& RecentSamples() const { return recent_; }
  const TFavouriteFolders& Favourites() const { return favourites_; }
  // Loads files into consecutive channels from this one, adding channels past the last.
  void LoadSampleFiles(const QStringList& files);

  // Replaceable for tests: the colour dialog and the open dialog.
  std::function<std::optional<QColor>(const QColor& current)> pickColour;
  std::function<QStringList()> pickSampleFiles;

 signals:
  void NameButtonReleased(int channel);  // the window hid
  void ChannelPicked(int channel);       // Page Up/Down showed another channel
  // Volume, mute or colour changed here: the channel's row shows it.
  void RowNeedsRefresh(int channel);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  // ChannelSettingsBuild.cpp
  void BuildHead();
  QWidget* BuildMidiPage();
  QWidget* BuildSamplePage();
  QWidget* BuildPitchPage();
  QWidget* BuildDelayPage();
  QWidget* BuildMixPage();
  TKnob* NewKnob(QWidget* parent, const char* name, int max, int speed, const QString& hint);
  TNumberBox* NewPicker(QWidget* parent, const char* name, int min, int max, int digits);
  // ChannelSettingsBind.cpp
  void BindHead();
  void BindMidiPage();
  void BindSamplePage();
  void BindPitchPage();
  void BindDelayPage();
  void BindMixPage();
  void BindEffect(TKnob* knob, int32_t TChannel::*value);
  void SendPatchBankPan();
  void Send(const std::vector<TShortMessage>& messages);
  void Edited();
  void ApplyDrumNote();
  void ReprocessSample();
  void OpenSampleDialog();
  void PreviewChannel();
  void StartScopeDrag();
  // ChannelSettingsRefresh.cpp
  void FillMidiPage();
  void FillSamplePage();
  void FillPitchPage();
  void FillDelayPage();
  void FillLists();
  void FillRecentBox();
  void SyncNoteGrid();
  void FollowChannelList();
  void UpdateCaption();
  // Place and page: "ChanSetX", "ChanSetY", "Settings sheet".
  void RestorePlace();
  void SavePlace();
  bool ChannelSwitchKeysAllowed() const;

  TEngine& engine_;
  TSettingsStore& settings_;
  int channel_ = 0;
  bool filling_ = false;
  bool gridGuard_ = false;
  TRecentSamples recent_;
  TFavouriteFolders favourites_;
  TNotePreview lastPreview_;
  QPoint scopePress_;
  bool scopePressed_ = false;

  QWidget* client_ = nullptr;  // everything below the caption
  // Head
  QLineEdit* nameEdit_ = nullptr;
  QWidget* colourSample_ = nullptr;
  TKnob* panWheel_ = nullptr;
  TKnob* volWheel_ = nullptr;
  QCheckBox* muteBox_ = nullptr;
  QMenu* panMenu_ = nullptr;
  QMenu* volMenu_ = nullptr;
  QTabWidget* pages_ = nullptr;
  // MIDI
  QComboBox* chanSelect_ = nullptr;
  TNumberBox* noteSelect_ = nullptr;
  QLabel* noteLabel_ = nullptr;
  QTableWidget* noteGrid_ = nullptr;
  TNumberBox* patchSelect_ = nullptr;
  TNumberBox* bankSelect_ = nullptr;
  TNumberBox* ctrlNumSelect_ = nullptr;
  TNumberBox* ctrlValSelect_ = nullptr;
  // SAMPLE
  QToolButton* loadButton_ = nullptr;
  QComboBox* fileNameBox_ = nullptr;
  TKnob* fxWheel_ = nullptr;
  TKnob* fxSineVolWheel_ = nullptr;
  TKnob* fxSineWheel_ = nullptr;
  TKnob* fx3Wheel_ = nullptr;
  TKnob* attackWheel_ = nullptr;
  TKnob* decayWheel_ = nullptr;
  TKnob* resWheel_ = nullptr;
  TKnob* cutOffWheel_ = nullptr;
  TKnob* preAmpWheel_ = nullptr;
  TKnob* stDelWheel_ = nullptr;
  TNumberBox* stretchSelect_ = nullptr;
  QToolButton* stretchMenuButton_ = nullptr;
  QCheckBox* fadeBox_ = nullptr;
  QCheckBox* reverseBox_ = nullptr;
  QCheckBox* reverseSampleBox_ = nullptr;
  TNumberBox* cutSelect_ = nullptr;
  TNumberBox* cutBySelect_ = nullptr;
  QToolButton* cutItselfBtn_ = nullptr;
  TWaveScope* scope_ = nullptr;
  // PITCH
  QCheckBox* pitchableBox_ = nullptr;
  QLabel* middleNoteLabel_ = nullptr;
  QScrollArea* keyboardBox_ = nullptr;
  TPianoKeyboard* keyboard_ = nullptr;
  // DELAY
  TKnob* delayFeedWheel_ = nullptr;
  TKnob* delayPanWheel_ = nullptr;
  TKnob* delayPitchWheel_ = nullptr;
  TKnob* delayResoWheel_ = nullptr;
  TKnob* delayCutOffWheel_ = nullptr;
  TNumberBox* echoSelect_ = nullptr;
  TTrackSlider* delaySlider_ = nullptr;
  QCheckBox* shuffleBox_ = nullptr;
  // MIX
  QListWidget* mixList_ = nullptr;
  QListWidget* randList_ = nullptr;
};
