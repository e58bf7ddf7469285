#pragma once
// Styles: folders of bitmaps (and an optional config.txt) under Styles/ beside the program.
// TStyle holds the pictures of the loaded style; the image lists keep their addresses from
// one load to the next, so the controls that point at them only need a repaint.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "formats/StyleConfig.h"
#include "ui/controls/ImageList.h"

class QLabel;
class TCaptionButton;
class TImageButton;
class TSkinMenuBar;
class TSegmentDisplay;
class TTrackSlider;
class TDragSpinner;
class TWaveScope;
class TPeakMeter;
class TKnob;
class TWallpaperPanel;

// The widgets a style paints. Any of them may be missing.
struct TStyleTargets {
  QWidget* window = nullptr;            // takes the shape
  TWallpaperPanel* captionPic = nullptr;     // TitleBar.bmp / TitleBar_Off.bmp
  TWallpaperPanel* mainMenuPic = nullptr;    // MenuLine.bmp
  TWallpaperPanel* menuPic = nullptr;        // MenuBack.bmp, the remote-control panel
  TWallpaperPanel* bottomPic = nullptr;      // BottomLine.bmp, the hint bar
  TWallpaperPanel* backWP = nullptr;         // back.bmp
  TWallpaperPanel* leftSideWP = nullptr;
  TWallpaperPanel* rightSideWP = nullptr;
  QLabel* captionLabel = nullptr;       // TitleFont
  QLabel* hintLabel = nullptr;          // Hint, HintFont
  TSkinMenuBar* menuBar = nullptr;          // MenuItems.bmp, MenuSep
  TImageButton* loopButton = nullptr;
  TImageButton* startButton = nullptr;
  TImageButton* scopeButton = nullptr;
  std::array<TImageButton*, 6> laneButtons{};  // pan, volume, pitch, mix, resonance, cutoff
  std::vector<TImageButton*> fxButtons;        // FX_Btns.bmp
  std::vector<TCaptionButton*> captionButtons;           // MinClose.bmp
  std::vector<TDragSpinner*> upDowns;             // UpDown.bmp
  std::vector<TSegmentDisplay*> digits;              // digits.bmp
  std::vector<TKnob*> middleWheels;          // MiddleWheel.bmp
  std::vector<TKnob*> smallWheels;           // SmallWheel.bmp
  std::vector<TTrackSlider*> masterSliders;      // VolSliderKnob.bmp and a cut-out background
  TWaveScope* scope = nullptr;                    // ScopeCol and a cut-out background
  TWaveScope* sampleScope = nullptr;              // SampleScopeCol
  TPeakMeter* volumeter = nullptr;            // Volumeter.bmp
  // Controls that config.txt may move, by object name.
  std::vector<QWidget*> namedControls;

  std::function<bool()> isActive;                    // which title picture to show
  std::function<void(int)> setClientWidth;           // from MenuBack.bmp's width
  std::function<void(const QString&)> playStartSound;
  std::function<void()> clampHeight;
  std::function<void()> afterLoad;                   // rows take the new pictures and lay out
};

class TStyle {
 public:
  explicit TStyle(const QString& appFolder);

  // Folders under Styles/, sorted by name so that a stored index means the same folder
  // from one start to the next.
  QStringList StyleNames() const;
  // The entry whose upper-cased name is "DEFAULT", or -1.
  static int DefaultIndex(const QStringList& names);

  QString StylesFolder() const;
  QString Name() const { return name_; }
  // The file in the chosen style, else the one in Styles/Default/ (which may not exist).
  QString FindFile(const QString& fileName) const;

  // Loads every file of the style into the targets in their order, then config.txt, the
  // window shape and the cut-out backgrounds. Missing files keep what was there.
  void Load(const QString& name, TStyleTargets& targets);

  // Applied when a title picture changes with the window's activation.
  void ShowTitle(TStyleTargets& targets, bool active) const;

  // The pictures.
  QImage menuBack, bottomLine, menuLine, titleBar, titleBarOff, back, leftSide, rightSide;
  TImageList noteBtn, posLed, keyb, keybKeys, patPad, minClose, upDown, fxBtns, digits, middleWheel, smallWheel,
      volSliderKnob, volumeter, setBtn, zipped, muteBtn, selectBtn, menuItems;
  std::array<TImageList, 6> laneFx;  // pan, volume, pitch, mix, resonance, cutoff
  TImageList scopeBack;
  std::array<TImageList, 5> sliderBacks;

  // Options that the rows and the editors read; config.txt changes them.
  TStyleConfig config;
  std::array<uint32_t, 4> graphColours{};
  std::array<TStylePoint, kChanBtnCount> chanBtns{};
  QRegion shape;  // the window's shape after the last load

  static constexpr int kShapeHeight = 32000;

 private:
  QString FindIn(const QString& folder, const QString& fileName) const;
  QImage ReadBitmap(const QString& fileName) const;  // null when missing or refused
  bool LoadPicture(const QString& fileName, QImage& target) const;
  bool LoadList(const QString& fileName, TImageList& list, int count, int fixedWidth = 0,
                bool transparentBottomLeft = false) const;
  void ApplyConfig(TStyleTargets& t);
  void CutBackgrounds(TStyleTargets& t);

  QString appFolder_;
  QString name_;
};
