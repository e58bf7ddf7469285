/*
 * Loads a named style from a folder under Styles: pictures, image lists, fonts, colours and a
 * window shape, and hands them to the controls gathered in TStyleTargets. Each file is looked up
 * in the chosen style's folder, then in Default, with a case-insensitive fallback. Load goes in
 * order: wallpapers and panel sizes, image lists, the shape and control positions from config.txt,
 * backgrounds cut from MenuBack, then the height clamp, the callbacks and the start sound. A
 * picture that is missing or unreadable leaves its member and its controls as they were, so a
 * partial style loaded over another keeps the rest. The image lists are members, and controls are
 * given pointers to them.
 */
#include "ui/skin/Style.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <cstdlib>

#include "formats/PictureLimits.h"
#include "model/SongModel.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/SegmentDisplay.h"
#include "ui/controls/Slider.h"
#include "ui/controls/UiHelpers.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/Knob.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/WaveScope.h"
#include "ui/skin/CaptionButtons.h"
#include "ui/skin/SkinMenuBar.h"
#include "ui/skin/WallpaperPanel.h"

namespace {

// The folder searched after the chosen style's own folder, and the one used when no style name is
// valid.
const char* const kDefaultFolder = "Default";
// Entry i pairs with laneFx[i] and t.laneButtons[i] in Load.
const char* const kLaneFiles[6] = {"Pan_FX.bmp", "Vol_FX.bmp", "Pitch_FX.bmp", "Mix_FX.bmp", "Reso_FX.bmp", "CutOff_FX.bmp"};

TStyleFont FontOf(const QLabel* label) {
  const QFont f = label->font();
  return {f.family().toStdString(), FromQColor(label->palette().color(QPalette::WindowText)),
          f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * 96 / 72)};
}

void ApplyFont(QLabel* label, const TStyleFont& font) {
  QFont f = label->font();
  if (!font.name.empty()) f.setFamily(QString::fromStdString(font.name));
  // A negative height is a character height, a positive one a cell height: both read as pixels.
  const int pixels = std::abs(font.height);
  // A height of 0, or 200 and over, keeps the label's size; an empty name keeps its family, while
  // the colour is always applied. Example: -13 and 13 both give 13 pixels.
  if (pixels > 0 && pixels < 200) f.setPixelSize(pixels);
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ToQColor(font.colour));
  label->setPalette(pal);
}

}  // namespace

TStyle::TStyle(const QString& appFolder) : appFolder_(appFolder) {
  // Each lane's graph colour starts from its table entry until config.txt says otherwise.
  for (size_t i = 0; i < graphColours.size(); ++i) graphColours[i] = kLaneTable[i].colour;
}

QString TStyle::StylesFolder() const { return QDir(appFolder_).filePath("Styles"); }

QStringList TStyle::StyleNames() const {
  // Subfolders only, sorted regardless of case; a missing Styles folder gives an empty list.
  return QDir(StylesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

int TStyle::DefaultIndex(const QStringList& names) {
  // A case-insensitive match, so "default" and "DEFAULT" both count; -1 when there is no such
  // folder.
  for (int i = 0; i < names.size(); ++i)
    if (names[i].toUpper() == QLatin1String("DEFAULT")) return i;
  return -1;
}

QString TStyle::FindIn(const QString& folder, const QString& fileName) const {
  const QDir dir(folder);
  const QString exact = dir.filePath(fileName);
  if (QFileInfo(exact).isFile()) return exact;
  // Styles made elsewhere do not always agree on the case of their file names.
  const QStringList entries = dir.entryList(QDir::Files);
  // When several names differ only in case, the first in directory order wins.
  for (const QString& entry : entries)
    if (entry.compare(fileName, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return {};
}

QString TStyle::FindFile(const QString& fileName) const {
  const QString styles = StylesFolder();
  if (!name_.isEmpty()) {
    const QString own = FindIn(QDir(styles).filePath(name_), fileName);
    if (!own.isEmpty()) return own;
  }
  const QString fallback = FindIn(QDir(styles).filePath(kDefaultFolder), fileName);
  // When neither folder has the file, the path it would have under Default is returned, so callers
  // must still check that the file exists.
  return fallback.isEmpty() ? QDir(QDir(styles).filePath(kDefaultFolder)).filePath(fileName) : fallback;
}

QImage TStyle::ReadBitmap(const QString& fileName) const {
  const QString path = FindFile(fileName);
  if (!QFileInfo(path).isFile()) return {};
  QImageReader reader(path);
  const QSize size = reader.size();
  // The size is read from the header before decoding, so a picture that PictureSizeIsSane rejects
  // is never decoded.
  if (!size.isValid() || !PictureSizeIsSane(size.width(), size.height())) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  // Every loaded picture ends up in one format, whatever the file stored.
  return image.convertToFormat(QImage::Format_RGB32);
}

bool TStyle::LoadPicture(const QString& fileName, QImage& target) const {
  QImage image = ReadBitmap(fileName);
  if (image.isNull()) return false;
  // The target changes only on success, keeping the previous style's picture otherwise.
  target = image;
  return true;
}

bool TStyle::LoadList(const QString& fileName, TImageList& list, int count, int fixedWidth,
                      bool transparentBottomLeft) const {
  const QImage image = ReadBitmap(fileName);
  if (image.isNull()) return false;
  std::optional<QRgb> key;
  if (transparentBottomLeft) key = TImageList::BottomLeftColour(image);
  // A fixed width takes precedence over count. For the transparent lists, the bottom-left pixel's
  // colour becomes the see-through key.
  return fixedWidth > 0 ? list.CutWidth(image, fixedWidth, key) : list.CutCount(image, count, key);
}

void TStyle::ShowTitle(TStyleTargets& t, bool active) const {
  if (t.captionPic) t.captionPic->SetWallpaper(active ? titleBar : titleBarOff);
}

void TStyle::Load(const QString& name, TStyleTargets& t) {
  // A name from the command line or the settings may only name a folder under Styles/;
  // anything else loads the default style.
  name_ = IsStyleFolderName(name.toStdString()) ? name : QString();

  // Wallpapers and title pictures.
  if (LoadPicture("MenuBack.bmp", menuBack)) {
    if (t.menuPic) t.menuPic->SetWallpaper(menuBack);
    if (t.setClientWidth) t.setClientWidth(menuBack.width());
  }
  if (LoadPicture("BottomLine.bmp", bottomLine) && t.bottomPic) t.bottomPic->SetWallpaper(bottomLine);
  if (LoadPicture("MenuLine.bmp", menuLine) && t.mainMenuPic) t.mainMenuPic->SetWallpaper(menuLine);
  LoadPicture("TitleBar.bmp", titleBar);
  LoadPicture("TitleBar_Off.bmp", titleBarOff);
  if (LoadPicture("back.bmp", back) && t.backWP) t.backWP->SetWallpaper(back);
  LoadPicture("LeftSide.bmp", leftSide);
  LoadPicture("RightSide.bmp", rightSide);
  // With no isActive callback, the window is treated as active.
  ShowTitle(t, t.isActive ? t.isActive() : true);

  // Side borders take their widths, panels the sizes of their wallpapers.
  auto side = [](TWallpaperPanel* wp, const QImage& picture) {
    if (!wp || picture.isNull()) return;
    wp->SetWallpaper(picture);
    // Side borders take only the picture's width and keep their own height.
    wp->resize(picture.width(), wp->height());
  };
  side(t.leftSideWP, leftSide);
  side(t.rightSideWP, rightSide);
  auto fit = [](TWallpaperPanel* wp, const QImage& picture) {
    // Panels take the picture's whole size.
    if (wp && !picture.isNull()) wp->resize(picture.size());
  };
  fit(t.captionPic, titleBar);
  fit(t.mainMenuPic, menuLine);
  fit(t.menuPic, menuBack);
  fit(t.bottomPic, bottomLine);

  // Image lists, each given to its controls.
  LoadList("NoteBtn.bmp", noteBtn, 4);
  LoadList("PosLed.bmp", posLed, 2);
  for (size_t i = 0; i < laneFx.size(); ++i) {
    const QImage glyph = ReadBitmap(kLaneFiles[i]);
    if (glyph.isNull()) continue;
    // Each lane picture is cut into two pictures with its bottom-left colour as the key, and the
    // whole picture also goes to the lane button.
    laneFx[i].CutCount(glyph, 2, TImageList::BottomLeftColour(glyph));
    if (t.laneButtons[i]) t.laneButtons[i]->SetGlyph(glyph);
  }
  LoadList("Keyb.bmp", keyb, 2);
  LoadList("Keyb_Keys.bmp", keybKeys, 8, 0, true);
  // The three transport glyphs change only when a file is found.
  const std::pair<const char*, TImageButton*> glyphs[] = {
      {"LoopBtn.bmp", t.loopButton}, {"PlayBtn.bmp", t.startButton}, {"ScopeMute.bmp", t.scopeButton}};
  for (const auto& [file, button] : glyphs) {
    const QImage glyph = ReadBitmap(file);
    if (!glyph.isNull() && button) button->SetGlyph(glyph);
  }
  LoadList("PatPad.bmp", patPad, 10);
  LoadList("MinClose.bmp", minClose, 4);
  // SetImList resizes each caption button to one frame of minClose when the list is not empty.
  for (TCaptionButton* b : t.captionButtons) b->SetImList(&minClose);
  LoadList("UpDown.bmp", upDown, 2);
  for (TDragSpinner* u : t.upDowns) u->SetImList(&upDown);
  LoadList("FX_Btns.bmp", fxBtns, 8);
  for (TImageButton* b : t.fxButtons) b->SetImList(&fxBtns);
  LoadList("digits.bmp", digits, 11);
  for (TSegmentDisplay* d : t.digits) d->SetImList(&digits);
  // The wheels are cut into frames 23 and 14 pixels wide, so their counts follow from the picture
  // widths.
  LoadList("MiddleWheel.bmp", middleWheel, 0, 23);
  for (TKnob* w : t.middleWheels) w->SetWheelIL(&middleWheel);
  LoadList("SmallWheel.bmp", smallWheel, 0, 14);
  for (TKnob* w : t.smallWheels) w->SetWheelIL(&smallWheel);
  LoadList("VolSliderKnob.bmp", volSliderKnob, 3);
  for (TTrackSlider* s : t.masterSliders) s->SetKnobIL(&volSliderKnob);
  LoadList("Volumeter.bmp", volumeter, 2);
  if (t.volumeter) t.volumeter->SetImages(&volumeter);
  LoadList("SetBtn.bmp", setBtn, 2);
  LoadList("Zipped.bmp", zipped, 2);
  LoadList("MuteBtn.bmp", muteBtn, 2);
  LoadList("SelectBtn.bmp", selectBtn, 2);
  LoadList("MenuItems.bmp", menuItems, 2);
  // The menu bar lays out again; it paints from pictures only when the list holds at least two.
  if (t.menuBar) t.menuBar->SetImList(&menuItems);

  // The shape starts as a plain rectangle; config.txt may cut holes into it.
  const int width = t.window ? t.window->width() : 0;
  // ApplyConfig subtracts holes from this rectangle, so it must be reset before each load.
  shape = QRegion(0, 0, width, kShapeHeight);
  ApplyConfig(t);
  // Without holes the window keeps no mask at all: the plain rectangle needs none.
  if (t.window) {
    // Any change from the plain rectangle means holes were cut. Otherwise a mask left by an
    // earlier style is cleared, so the whole window shows again.
    if (shape != QRegion(0, 0, width, kShapeHeight))
      t.window->setMask(shape);
    else if (!t.window->mask().isEmpty())
      t.window->clearMask();
  }

  // This runs after ApplyConfig because moved controls change which part of MenuBack lies behind
  // them.
  CutBackgrounds(t);
  if (t.clampHeight) t.clampHeight();
  if (t.afterLoad) t.afterLoad();
  const QString sound = FindFile("StartSnd.WAV");
  // FindFile may return a Default path that does not exist, hence the check before playing.
  if (t.playStartSound && QFileInfo(sound).isFile()) t.playStartSound(sound);
}

void TStyle::ApplyConfig(TStyleTargets& t) {
  // Current values go in first: what the file leaves out or gets wrong stays as it is.
  if (t.captionLabel) config.titleFont = FontOf(t.captionLabel);
  if (t.hintLabel) config.hintFont = FontOf(t.hintLabel);
  if (t.scope) config.scopeColour = t.scope->LineColor();
  if (t.sampleScope)
    config.sampleScopeColours = {t.sampleScope->BackColor(), t.sampleScope->CenterColor(), t.sampleScope->LineColor()};
  // These current values are what the file's reader starts from, so entries it omits or rejects
  // keep them.
  config.graphColours = graphColours;
  config.chanBtns = chanBtns;
  config.controls.clear();
  for (QWidget* w : t.namedControls)
    if (w && !w->objectName().isEmpty())
      config.controls.push_back({w->objectName().toStdString(), {w->x(), w->y(), w->width(), w->height()}});
  config.BeginRead();

  if (!ReadStyleConfigFile(FindFile("config.txt").toStdString(), config)) {
    // When reading fails, nothing from the file is applied; the shape stays a plain rectangle and
    // the controls stay where they are.
    if (!config.problem.empty()) qWarning("%s", config.problem.c_str());
    return;
  }

  if (config.hint && t.hintLabel) t.hintLabel->setText(QString::fromStdString(*config.hint));
  if (config.menuSep && t.menuBar) t.menuBar->SetMenuSep(*config.menuSep);
  if (t.captionLabel) ApplyFont(t.captionLabel, config.titleFont);
  if (t.hintLabel) ApplyFont(t.hintLabel, config.hintFont);
  if (t.scope) t.scope->SetLineColor(config.scopeColour);
  if (t.sampleScope) {
    t.sampleScope->SetBackColor(config.sampleScopeColours[0]);
    t.sampleScope->SetCenterColor(config.sampleScopeColours[1]);
    t.sampleScope->SetLineColor(config.sampleScopeColours[2]);
  }
  graphColours = config.graphColours;
  chanBtns = config.chanBtns;
  for (const auto& hole : config.holes) {
    QPolygon polygon;
    for (const TStylePoint& p : hole) polygon << QPoint(p.x, p.y);
    // Odd-even fill, so a polygon that crosses itself cuts only the areas it encloses an odd
    // number of times.
    shape -= QRegion(polygon, Qt::OddEvenFill);
  }
  for (const auto& control : config.controls) {
    if (!control.moved) continue;
    for (QWidget* w : t.namedControls) {
      // Every named control matching the name moves, not just the first.
      if (!w || w->objectName().toStdString() != control.name) continue;
      const TStyleRect& r = control.rect;
      // Width and height are held between 0 and kShapeHeight; for example, a width of -5 becomes
      // 0.
      w->setGeometry(r.left, r.top, std::clamp(r.width, 0, kShapeHeight), std::clamp(r.height, 0, kShapeHeight));
    }
  }
}

void TStyle::CutBackgrounds(TStyleTargets& t) {
  // Both the MenuBack picture and the panel are needed; otherwise the controls keep their current
  // backgrounds.
  if (menuBack.isNull() || !t.menuPic) return;
  auto cut = [&](QWidget* control, TImageList& list) {
    QImage piece(control->size(), QImage::Format_RGB32);
    piece.fill(Qt::black);
    QPainter p(&piece);
    // The tile origin is the negative of the control's position in the panel. A control at (30,
    // 10) gets the origin (-30, -10), so its piece matches the wallpaper behind it.
    TileImage(p, piece.rect(), menuBack, -control->mapTo(t.menuPic, QPoint(0, 0)));
    p.end();
    list.SetSingle(piece);
  };
  if (t.scope && t.menuPic->isAncestorOf(t.scope)) {
    cut(t.scope, scopeBack);
    t.scope->SetBackImages(&scopeBack);
  }
  // Sliders pair with sliderBacks by index, as far as the shorter of the two goes; sliders outside
  // the panel are skipped.
  for (size_t i = 0; i < t.masterSliders.size() && i < sliderBacks.size(); ++i) {
    TTrackSlider* s = t.masterSliders[i];
    if (!s || !t.menuPic->isAncestorOf(s)) continue;
    cut(s, sliderBacks[i]);
    s->SetBackIL(&sliderBacks[i]);
  }
}
