// Style folders: fallback to Default, config.txt reaching its targets, the window shape,
// the cut-out backgrounds and the settings-backed window bounds.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "UiTestSupport.h"
#include "base/SettingsStore.h"
#include "formats/PictureLimits.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/SegmentDisplay.h"
#include "ui/controls/Slider.h"
#include "ui/controls/Knob.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/WaveScope.h"
#include "ui/services/QtSettingsStore.h"
#include "ui/skin/Style.h"
#include "ui/skin/WallpaperPanel.h"

namespace {

// Creates the target folder, then copies only the plain files of the source; subfolders are not
// followed, and QFile::copy leaves any file already at the target as it is.
void CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files)) QFile::copy(from + "/" + name, to + "/" + name);
}

// Creates the parent folders first. The ASSERT inside this void helper returns only from the
// helper on failure, so the calling test keeps running after a failed open.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// An application folder with the shipped Default style and the controls a style paints.
struct StyleFixture : ::testing::Test {
  // A fresh application folder for each test, removed with the fixture, so styles written by one
  // test never reach another.
  QTemporaryDir app;
  // This member must stay above the panel pointers, because their initialisers pass &window as
  // parent and members are built in declaration order. Qt deletes those children together with
  // window.
  QWidget window;
  TWallpaperPanel* menuPic = new TWallpaperPanel(&window);
  TWallpaperPanel* backWP = new TWallpaperPanel(&window);
  QLabel* hint = new QLabel("before", &window);
  QLabel* caption = new QLabel(&window);
  // The start button, scope and digits are children of menuPic, so their geometry is relative to
  // that panel and not to the window.
  TImageButton* start = new TImageButton(menuPic);
  TWaveScope* scope = new TWaveScope(menuPic);
  TSegmentDisplay* digits = new TSegmentDisplay(menuPic);
  std::vector<TTrackSlider*> sliders;
  TStyleTargets targets;
  QStringList sounds;

  // Default is copied into the temporary Styles folder so that every Load can fall back to it; a
  // style that lacks a file or a config line gets Default's.
  void SetUp() override {
    ASSERT_TRUE(app.isValid());
    CopyFolder(QString(TAMBORIX_SOURCE_DIR) + "/data/Styles/Default", Styles() + "/Default");
    window.resize(395, 300);
    menuPic->setGeometry(2, 49, 391, 71);
    backWP->setGeometry(3, 120, 389, 100);
    start->setObjectName("StartButton");
    start->setGeometry(291, 6, 27, 42);
    scope->setObjectName("MixScope");
    scope->setGeometry(92, 0, 49, 23);
    // Five sliders 15 wide on a 16 pixel pitch sit at x 312, 328, 344, 360 and 376, so the last
    // one ends at 391, the width of menuPic.
    for (int i = 0; i < 5; ++i) {
      auto* s = new TTrackSlider(menuPic);
      s->setGeometry(312 + 16 * i, 0, 15, 71);
      sliders.push_back(s);
    }
    targets.window = &window;
    targets.menuPic = menuPic;
    targets.backWP = backWP;
    targets.hintLabel = hint;
    targets.captionLabel = caption;
    targets.startButton = start;
    targets.scope = scope;
    targets.digits = {digits};
    targets.masterSliders = sliders;
    // These object names, such as StartButton, are what a config line like StartButton=10,10 is
    // matched against.
    targets.namedControls = {start, scope};
    // Records each path instead of playing it, so a test can count how many start sounds a Load
    // asked for.
    targets.playStartSound = [this](const QString& path) { sounds << path; };
  }
  QString Styles() const { return app.path() + "/Styles"; }
};

// Only folders count: notastyle.txt is skipped. The order puts Alpha before Default before zeta,
// and DefaultIndex gives the position of Default, or -1 when it is absent.
TEST_F(StyleFixture, StyleListIsSortedAndFindsDefault) {
  QDir().mkpath(Styles() + "/zeta");
  QDir().mkpath(Styles() + "/Alpha");
  WriteFile(Styles() + "/notastyle.txt", "x");
  TStyle style(app.path());
  const QStringList names = style.StyleNames();
  EXPECT_EQ(names, (QStringList{"Alpha", "Default", "zeta"}));
  EXPECT_EQ(TStyle::DefaultIndex(names), 1);
  EXPECT_EQ(TStyle::DefaultIndex({"a", "b"}), -1);
}

// Only is missing everything but back.bmp, so the digits, the config.txt hint and the start sound
// all come from Default. menuPic's wallpaper is cut to the panel's 391 by 71.
TEST_F(StyleFixture, AFolderWithOnlyBackFallsBackToDefaultForEverythingElse) {
  QImage back(8, 8, QImage::Format_RGB32);
  back.fill(QColor(0x12, 0x34, 0x56));
  QDir().mkpath(Styles() + "/Only");
  ASSERT_TRUE(back.save(Styles() + "/Only/back.bmp"));
  TStyle style(app.path());
  style.Load("Only", targets);
  EXPECT_EQ(backWP->Wallpaper().pixel(3, 3), back.pixel(3, 3));
  EXPECT_TRUE(style.FindFile("back.bmp").endsWith("Styles/Only/back.bmp"));
  EXPECT_TRUE(style.FindFile("digits.bmp").endsWith("Styles/Default/digits.bmp"));
  EXPECT_EQ(style.digits.Count(), 11);
  EXPECT_EQ(digits->ImList(), &style.digits);
  EXPECT_EQ(menuPic->Wallpaper().size(), QSize(391, 71));
  EXPECT_EQ(hint->text(), "WELCOME TO TAMBORIX");  // Default's config.txt
  ASSERT_EQ(sounds.size(), 1);
  EXPECT_TRUE(sounds[0].endsWith("Styles/Default/StartSnd.WAV"));
}

// Test uses CRLF line ends and a leading ' comment line. Two numbers after StartButton only move
// the button; Sized's four numbers also resize it, and an empty Hint= clears the text. The hint
// and the font family come back upper-cased, and a font size of -15 gives pixel size 15.
TEST_F(StyleFixture, ConfigLinesMoveControlsAndSetHintFontsAndColours) {
  WriteFile(Styles() + "/Test/config.txt",
            "' test\r\nHint=Welcome\r\nStartButton=10,10\r\nScopeCol=$0000FF\r\nTitleFont=Liberation Sans,$00FF00,-15\r\n");
  WriteFile(Styles() + "/Sized/config.txt", "StartButton=10,10,40,40\nHint=\n");
  WriteFile(Styles() + "/Quiet/config.txt", "' nothing to say\n");
  TStyle style(app.path());
  style.Load("Test", targets);
  EXPECT_EQ(hint->text(), "WELCOME");
  EXPECT_EQ(start->geometry(), QRect(10, 10, 27, 42));
  EXPECT_EQ(scope->LineColor(), 0x0000FFu);
  EXPECT_EQ(caption->font().pixelSize(), 15);
  EXPECT_EQ(caption->font().family(), "LIBERATION SANS");
  EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(0, 255, 0));

  style.Load("Sized", targets);
  EXPECT_EQ(start->geometry(), QRect(10, 10, 40, 40));
  EXPECT_EQ(hint->text(), "");
  // A style's own config.txt replaces Default's: the place it omits stays, while the
  // glyph loaded again brings its own size back.
  style.Load("Quiet", targets);
  EXPECT_EQ(start->geometry(), QRect(10, 10, 27, 42));
  EXPECT_EQ(scope->LineColor(), 0x0000FFu);
}

// Each DefHole lists x,y corners. The window mask is its full width minus the holes. As the checks
// show, the mask stops at x 395 but reaches well below the window's height of 300.
TEST_F(StyleFixture, DefHoleCutsPolygonsWithOddEvenFill) {
  // A triangle at the top-left corner and a five-pointed star drawn in one stroke.
  WriteFile(Styles() + "/Holes/config.txt",
            "DefHole=0,0,10,0,0,10\nDefHole=200,100,229,190,153,134,247,134,171,190\n");
  TStyle style(app.path());
  style.Load("Holes", targets);
  const QRegion mask = window.mask();
  EXPECT_EQ(mask, style.shape);
  EXPECT_FALSE(mask.contains(QPoint(1, 1)));
  EXPECT_TRUE(mask.contains(QPoint(8, 8)));
  EXPECT_FALSE(mask.contains(QPoint(200, 110)));  // a point of the star
  EXPECT_TRUE(mask.contains(QPoint(200, 145)));   // its centre: crossed twice, kept
  EXPECT_TRUE(mask.contains(QPoint(394, 20000)));
  EXPECT_FALSE(mask.contains(QPoint(395, 5)));

  style.Load("Default", targets);  // no holes: the mask goes away again
  EXPECT_TRUE(window.mask().isEmpty());
}

// 65 pairs make 130 numbers on one DefHole line; that line is refused and counted, and no mask is
// set.
TEST_F(StyleFixture, OverlongHolesAndMissingFilesAreRefusedSafely) {
  QString line = "DefHole=";
  for (int i = 0; i < 65; ++i) line += QString("%1,%2,").arg(i).arg(i % 3);
  WriteFile(Styles() + "/Long/config.txt", line.toUtf8());
  TStyle style(app.path());
  style.Load("Long", targets);
  EXPECT_TRUE(window.mask().isEmpty());
  EXPECT_EQ(style.config.refusedLines, 1);

  // This folder has no Default to fall back to, and its only file is not a bitmap, so nothing may
  // change: no digits, no wallpaper, no glyph, no hint and no sound.
  QTemporaryDir bare;  // no Default folder at all
  QDir().mkpath(bare.path() + "/Styles/Empty");
  WriteFile(bare.path() + "/Styles/Empty/digits.bmp", "BM not really a bitmap");
  TStyleTargets fresh;
  QWidget other;
  TWallpaperPanel panel(&other);
  TWaveScope otherScope(&panel);
  TImageButton glyphButton(&panel);
  QLabel otherHint("unchanged");
  fresh.window = &other;
  fresh.menuPic = &panel;
  fresh.scope = &otherScope;
  fresh.startButton = &glyphButton;
  fresh.hintLabel = &otherHint;
  fresh.playStartSound = [this](const QString& path) { sounds << path; };
  sounds.clear();
  TStyle empty(bare.path());
  empty.Load("Empty", fresh);
  EXPECT_EQ(empty.digits.Count(), 0);
  EXPECT_TRUE(panel.Wallpaper().isNull());
  EXPECT_EQ(glyphButton.size(), QSize(40, 40));  // no glyph found: unchanged
  EXPECT_EQ(otherHint.text(), "unchanged");
  EXPECT_TRUE(sounds.isEmpty());
  EXPECT_EQ(otherScope.BackImages(), nullptr);

  // Pictures loaded before stay when a later style cannot supply them.
  empty.Load("Empty", fresh);
  // Long has no digits.bmp of its own, yet it still reports 11 digits, the ones loaded through
  // Default earlier.
  style.Load("Long", targets);
  EXPECT_EQ(style.digits.Count(), 11);
}

// Names that climb out of Styles, or that are absolute, leave Name empty and resolve files in
// Default. A picture one pixel wider than kMaxPictureSide is refused even though the style's name
// is taken.
TEST_F(StyleFixture, NamesOutsideStylesAndOversizedBitmapsAreNotLoaded) {
  QImage red(4, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  QDir().mkpath(app.path() + "/Outside");
  ASSERT_TRUE(red.save(app.path() + "/Outside/back.bmp"));
  TStyle style(app.path());
  for (const char* name : {"../Outside", "..", "/tmp"}) {
    style.Load(name, targets);
    EXPECT_TRUE(style.Name().isEmpty()) << name;
    EXPECT_TRUE(style.FindFile("back.bmp").endsWith("Styles/Default/back.bmp")) << name;
    EXPECT_NE(backWP->Wallpaper().pixel(0, 0), red.pixel(0, 0)) << name;
  }
  QImage wide(kMaxPictureSide + 1, 1, QImage::Format_RGB32);
  wide.fill(Qt::red);
  QDir().mkpath(Styles() + "/Wide");
  ASSERT_TRUE(wide.save(Styles() + "/Wide/back.bmp"));
  style.Load("Wide", targets);
  EXPECT_EQ(style.Name(), "Wide");
  EXPECT_NE(style.back.width(), kMaxPictureSide + 1) << "refused: the picture loaded before stays";
  EXPECT_NE(backWP->Wallpaper().pixel(0, 0), red.pixel(0, 0));
}

// The file is stored as BACK.BMP but is asked for as back.bmp; the lookup returns the name as it
// exists on disk.
TEST_F(StyleFixture, FileNamesMatchWhateverTheirCase) {
  QImage back(4, 4, QImage::Format_RGB32);
  back.fill(Qt::red);
  QDir().mkpath(Styles() + "/Shouty");
  ASSERT_TRUE(back.save(Styles() + "/Shouty/BACK.BMP", "BMP"));
  TStyle style(app.path());
  style.Load("Shouty", targets);
  EXPECT_TRUE(style.FindFile("back.bmp").endsWith("Shouty/BACK.BMP"));
  EXPECT_EQ(backWP->Wallpaper().pixel(0, 0), QColor(Qt::red).rgb());
}

// The scope and each slider get, as their background, a copy of menuBack cut at their own
// geometry, so they blend with the panel underneath.
TEST_F(StyleFixture, ScopeAndSlidersGetThePanelUnderThemAsBackground) {
  TStyle style(app.path());
  style.Load("Default", targets);
  ASSERT_NE(scope->BackImages(), nullptr);
  const QImage under = style.menuBack.copy(scope->geometry());
  EXPECT_EQ(scope->BackImages()->Image(0), under);
  for (size_t i = 0; i < sliders.size(); ++i) {
    ASSERT_NE(sliders[i]->BackIL(), nullptr);
    EXPECT_EQ(sliders[i]->BackIL()->Image(0), style.menuBack.copy(sliders[i]->geometry())) << i;
  }
  // The start button took its glyph, and with it the glyph's size.
  EXPECT_EQ(start->size(), QSize(27, 42));
}

// Both stores run through the same checks. Keys take the form section/objectName/Left, Top, Width
// or Height. With Top removed and Height not a number, back keeps its own y of 2 and height of 40,
// and takes x 40 and width 300 from the store.
TEST(WindowBounds, SavedUnderSectionAndNameAndMissingValuesKeepTheWindow) {
  QTemporaryDir dir;
  TQtSettingsStore ini(dir.path() + "/settings.ini");
  TMemorySettingsStore memory;
  for (TSettingsStore* store : {static_cast<TSettingsStore*>(&ini), static_cast<TSettingsStore*>(&memory)}) {
    QWidget w;
    w.setObjectName("PlayListForm");
    w.setGeometry(40, 50, 300, 200);
    SaveWindowBounds(*store, w, "TX SETTINGS");
    EXPECT_EQ(store->ReadInteger("TX SETTINGS/PlayListForm/Width", 0), 300);
    QWidget back;
    back.setObjectName("PlayListForm");
    back.setGeometry(1, 2, 30, 40);
    store->Remove("TX SETTINGS/PlayListForm/Top");
    store->WriteString("TX SETTINGS/PlayListForm/Height", "tall");
    LoadWindowBounds(*store, back, "TX SETTINGS");
    EXPECT_EQ(back.pos(), QPoint(40, 2));
    EXPECT_EQ(back.size(), QSize(300, 40));
  }
  // Sync writes the ini file to disk before a separate QSettings reads it back; that reader sees
  // Left stored as the text "40".
  ini.Sync();
  QSettings reread(dir.path() + "/settings.ini", QSettings::IniFormat);
  EXPECT_EQ(reread.value("TX SETTINGS/PlayListForm/Left").toString(), "40");
}

}  // namespace
