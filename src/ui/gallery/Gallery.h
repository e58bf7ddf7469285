#pragma once
// The control gallery ("tamborix --gallery"): a small skinned window that shows every
// custom control with the loaded style, for looking at and for screenshot tests.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "model/SampleData.h"
#include "ui/skin/Style.h"

class QLabel;
class QMenu;
class QTimer;
class TPianoKeyboard;
class TImageButton;
class TSkinMenuBar;
class TSegmentDisplay;
class TTrackSlider;
class TDragSpinner;
class TWaveScope;
class TPeakMeter;
class TKnob;
class TWallpaperPanel;
class TChannelRowStack;
class TRemotePanel;
class TEngine;
class TDirectHostLink;
class TFixedDialogService;

class TGalleryWindow : public QWidget {
  Q_OBJECT
 public:
  // appFolder holds Styles/. The style is the one named "Default" unless another is given.
  explicit TGalleryWindow(const QString& appFolder, const QString& styleName = QString(), QWidget* parent = nullptr);
  ~TGalleryWindow() override;

  TStyle& Style() { return style_; }
  TStyleTargets& Targets() { return targets_; }
  void LoadStyle(const QString& name);
  // Moves the meter, the scope and the position LEDs along (off for screenshots).
  void SetAnimated(bool on);

  QLabel* InfoLabel() const { return infoLabel_; }
  QString StartSoundPlayed() const { return startSound_; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void BuildFrame();
  void BuildRemotePanel();
  void BuildMenu();
  void BuildChannelArea();
  void LayoutChannelRows();
  void Tick();

  TStyle style_;
  TStyleTargets targets_;
  TWallpaperPanel* captionPic_ = nullptr;
  TWallpaperPanel* mainMenuPic_ = nullptr;
  TWallpaperPanel* menuPic_ = nullptr;
  TWallpaperPanel* bottomPic_ = nullptr;
  TWallpaperPanel* backWP_ = nullptr;
  TWallpaperPanel* leftSideWP_ = nullptr;
  TWallpaperPanel* rightSideWP_ = nullptr;
  QLabel* captionLabel_ = nullptr;
  QLabel* infoLabel_ = nullptr;
  TSkinMenuBar* menuBar_ = nullptr;
  QMenu* mainMenu_ = nullptr;
  QMenu* styleMenu_ = nullptr;
  TWaveScope* sampleScope_ = nullptr;
  TRemotePanel* remote_ = nullptr;

  std::unique_ptr<TDirectHostLink> host_;
  std::unique_ptr<TFixedDialogService> dialogs_;
  std::unique_ptr<TEngine> engine_;
  TChannelRowStack* rowStack_ = nullptr;

  TSampleData mixSample_;
  TSampleData drumSample_;
  QTimer* animation_ = nullptr;
  int ledStep_ = 6;
  QString startSound_;
  QPoint dragOrigin_;
  bool dragging_ = false;
};
