// What the controls put on the screen, read back pixel by pixel.
#include <QPainter>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>

#include "UiTestSupport.h"
#include "model/SampleData.h"
#include "base/Colour.h"
#include "ui/controls/HintWindow.h"
#include "ui/controls/ImageList.h"
#include "ui/controls/ImageButton.h"
#include "ui/controls/SegmentDisplay.h"
#include "ui/controls/ProgressGauge.h"
#include "ui/controls/Slider.h"
#include "ui/controls/UiHelpers.h"
#include "ui/controls/DragSpinner.h"
#include "ui/controls/Knob.h"
#include "ui/controls/PeakMeter.h"
#include "ui/controls/WaveScope.h"
#include "ui/controls/PianoKeyboard.h"
#include "ui/skin/WallpaperPanel.h"

namespace {

using uitest::Grab;
using uitest::SolidStrip;

// Opaque white and black with full alpha, in the same QRgb form that QImage::pixel returns from a
// grab, so they compare directly.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

TEST(ImageList, CutsByCountOrWidthAndMasksTheTransparentColour) {
  const QImage strip = SolidStrip(5, 4, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
  TImageList list;
  // The strip is three solid 5 by 4 blocks side by side, 15 pixels wide, so a count of 3 gives
  // 5-pixel pictures and picture 1 is the green block.
  ASSERT_TRUE(list.CutCount(strip, 3));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Width(), 5);
  EXPECT_EQ(list.Image(1).pixel(2, 2), 0xFF00FF00u);
  ASSERT_TRUE(list.CutWidth(strip, 4));  // 15 div 4: three parts, the rest dropped
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Image(1).pixel(0, 0), 0xFFFF0000u);  // starts at x 4
  // An index past the end yields a null image instead of failing.
  EXPECT_TRUE(list.Image(7).isNull());
  // A zero count and a null source are both refused with false.
  EXPECT_FALSE(list.CutCount(strip, 0));
  EXPECT_FALSE(list.CutWidth(QImage(), 4));
  EXPECT_EQ(list.Count(), 3);  // refused cuts keep the pictures

  // The third argument names a transparent colour: every green pixel becomes alpha 0, so all of
  // picture 1 vanishes while the red picture 0 stays opaque.
  ASSERT_TRUE(list.CutCount(strip, 3, 0xFF00FF00));
  EXPECT_TRUE(list.Masked());
  EXPECT_EQ(qAlpha(list.Image(1).pixel(1, 1)), 0);
  EXPECT_EQ(qAlpha(list.Image(0).pixel(1, 1)), 255);
}

TEST(Digits, LeadingZerosAreBlankAndZeroShowsOneDigit) {
  // Image i is a solid grey of level 20 * i, so a pixel tells which image was drawn.
  std::initializer_list<QRgb> greys = {0xFF000000, 0xFF141414, 0xFF282828, 0xFF3C3C3C, 0xFF505050, 0xFF646464,
                                       0xFF787878, 0xFF8C8C8C, 0xFFA0A0A0, 0xFFB4B4B4, 0xFFC8C8C8};
  TImageList images;
  // Eleven 10-pixel images: image 0 is the blank digit and image d + 1 shows digit d, which the
  // cases below rely on.
  images.CutCount(SolidStrip(10, 15, greys), 11);
  TSegmentDisplay digits;
  digits.SetFormatWidth(3);
  digits.SetImList(&images);
  // With a format width of 3 the display sizes itself to three image widths by one image height.
  EXPECT_EQ(digits.size(), QSize(30, 15));
  auto shown = [&] {
    const QImage image = Grab(digits);
    std::vector<int> out;
    // Samples the middle of each 10-pixel cell, x 5, 15 and 25, left to right, and turns the red
    // level back into the image index by dividing by 20.
    for (int place = 2; place >= 0; --place) out.push_back(qRed(image.pixel(25 - 10 * place, 7)) / 20);
    return out;
  };
  struct Case {
    int value;
    std::vector<int> images;  // left to right
  } cases[] = {{7, {0, 0, 8}}, {0, {0, 0, 1}}, {105, {2, 1, 6}}, {40, {0, 5, 1}}, {1234, {3, 4, 5}}};
  for (const Case& c : cases) {
    digits.SetValue(c.value);
    EXPECT_EQ(shown(), c.images) << c.value;
  }
  digits.SetGap(2);
  EXPECT_EQ(digits.width(), 36);  // (image width + gap) per digit
}

TEST(Meter, LitLengthGrowsInThreePixelStepsAndPeaksAreClamped) {
  struct Case {
    int32_t peak;
    int lit;
  } cases[] = {{0, 0}, {1, 0}, {16384, 24}, {32766, 48}, {32767, 49}};
  // Peak 1 still lights nothing, half scale 16384 lights 24 of 49 pixels, and only full scale
  // 32767 lights the whole length.
  for (const Case& c : cases) EXPECT_EQ(TPeakMeter::LitLength(c.peak, 49), c.lit) << c.peak;

  TImageList bars;
  // Picture 0 is the unlit black bar and picture 1 the lit white bar, each 49 by 12.
  bars.CutCount(SolidStrip(49, 12, {kBlack, kWhite}), 2);
  TPeakMeter meter;
  meter.SetImages(&bars);
  meter.SetLeftPeak(16384);
  meter.SetRightPeak(40000);
  QImage image = Grab(meter);
  // Row 5 falls in the left bar; 16384 lights 24 pixels, so x 23 is the last lit one.
  EXPECT_EQ(image.pixel(23, 5), kWhite);
  EXPECT_EQ(image.pixel(24, 5), kBlack);
  // Row 17 falls in the right bar, where 40000 was clamped to full scale and lights up to x 48.
  EXPECT_EQ(image.pixel(48, 17), kWhite);
  EXPECT_EQ(meter.RightPeak(), 32767);  // stored back clamped

  meter.SetLeftPeak(-4096);  // the decay pushed it below 0
  image = Grab(meter);
  // Clamped to 0, the left bar lights nothing, not even its first pixel.
  EXPECT_EQ(image.pixel(0, 5), kBlack);
  EXPECT_EQ(meter.LeftPeak(), 0);
}

struct ScopeFixture : ::testing::Test {
  TWaveScope scope;
  TSampleData sample;
  void SetUp() override {
    scope.resize(49, 23);  // H = 11
    scope.SetBackColor(0);
    scope.SetCenterColor(0x00808080);
    scope.SetLineColor(0x00FFFFFF);
    // Ten frames stepping up: frame k sums to 6000 k, an offset of k rows.
    sample.frames = 10;
    // Left and right samples are interleaved; for the highest frame 54000 * 11 / 65536 still gives
    // 9 rows, so each frame k lands exactly k rows up.
    for (int k = 0; k < 10; ++k) sample.data.insert(sample.data.end(), {static_cast<int16_t>(3000 * k), static_cast<int16_t>(3000 * k)});
    scope.SetSample(&sample);
  }
};

TEST_F(ScopeFixture, ColumnsShareTheFramesAndDotsSitAtTheirLevel) {
  // Columns map to frames by x * 10 / 50: x 4 gives frame 0, x 5 frame 1, x 48 frame 9, so each
  // frame covers five columns.
  for (int x : {0, 4, 5, 24, 48}) EXPECT_EQ(TWaveScope::FrameIndex(x, 49, 10), x * 10 / 50) << x;
  scope.SetStyle(TWaveScope::StyleDots);
  const QImage image = Grab(scope);
  // Column x shows frame x / 5, whose dot sits that many rows above centre row 11.
  for (int x = 0; x < 49; ++x) EXPECT_EQ(image.pixel(x, 11 - x / 5), kWhite) << x;
  EXPECT_EQ(image.pixel(0, 10), 0xFF101010u);  // a grid line in the back colour + 0x101010

  // Indices 18 and 19 are both channels of frame 9, shown in column 48.
  sample.data[18] = sample.data[19] = 32767;  // full scale: 65534 * 11 / 65536 = 10 rows
  EXPECT_EQ(Grab(scope).pixel(48, 1), kWhite);
}

TEST_F(ScopeFixture, BarsRunFromTheCentreAndSilenceShowsOnePixel) {
  scope.SetStyle(TWaveScope::StyleBars);
  const QImage image = Grab(scope);
  // Column 0 is silent: only the centre row is lit.
  EXPECT_EQ(image.pixel(0, 11), kWhite);
  EXPECT_NE(image.pixel(0, 10), kWhite);
  // Column 30 shows frame 6 (offset 6): rows 11 up to 5.
  for (int y = 5; y <= 11; ++y) EXPECT_EQ(image.pixel(30, y), kWhite) << y;
  // Row 4 is the first unlit one above the bar.
  EXPECT_NE(image.pixel(30, 4), kWhite);
  // A negative frame hangs below the centre.
  sample.data[10] = sample.data[11] = -6000;  // frame 5: -12000 -> -2 rows, bar of 3
  const QImage below = Grab(scope);
  // Column 25 shows frame 5; its bar covers centre row 11 down to row 13.
  for (int y = 11; y <= 13; ++y) EXPECT_EQ(below.pixel(25, y), kWhite) << y;
  EXPECT_NE(below.pixel(25, 14), kWhite);
  // Nothing is drawn above the centre for a negative frame.
  EXPECT_NE(below.pixel(25, 10), kWhite);
}

TEST(Slider, KnobOfAVerticalSliderSitsAtTheTopForTheMinimum) {
  TImageList knob;
  // Three 15 by 9 knob pictures: red for normal, green for disabled, blue not checked here.
  knob.CutCount(SolidStrip(15, 9, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}), 3);
  TImageList back;
  back.SetSingle(SolidStrip(15, 71, {kBlack}));
  TTrackSlider slider;
  slider.resize(15, 71);
  slider.SetRange(0, 128);
  slider.SetKnobIL(&knob);
  slider.SetBackIL(&back);
  // At the minimum the knob spans rows 5 to 13, leaving a 5-pixel gap above it, with the black
  // back showing on both sides.
  slider.SetPosition(0);
  QImage image = Grab(slider);
  EXPECT_EQ(image.pixel(7, 4), kBlack);
  EXPECT_EQ(image.pixel(7, 5), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(7, 13), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(7, 14), kBlack);
  slider.SetPosition(128);  // travel 71 - 10 - 9 = 52
  // The knob top moves from 5 to 5 + 52 = 57.
  EXPECT_EQ(Grab(slider).pixel(7, 57), 0xFFFF0000u);
  slider.setEnabled(false);
  EXPECT_EQ(Grab(slider).pixel(7, 57), 0xFF00FF00u);  // the disabled picture
}

TEST(Slider, TicksFollowFrequencyWithLongOnes) {
  TTrackSlider slider;
  slider.resize(40, 71);  // built-in knob 11 long: travel 50
  slider.SetRange(0, 128);
  slider.SetFrequency(16);  // n = 127 div 16 + 2 = 9 ticks, every 2nd long
  const auto ticks = slider.Ticks();
  ASSERT_EQ(ticks.size(), 9u);
  EXPECT_EQ(ticks.front().along, 10);  // side gap + L div 2
  EXPECT_EQ(ticks.back().along, 60);
  EXPECT_EQ(ticks[1].along, 16);  // 50 div 8 + 10
  // Ticks alternate long 7 and short 4, starting long.
  EXPECT_EQ(ticks[0].length, 7);
  EXPECT_EQ(ticks[1].length, 4);
  EXPECT_EQ(ticks[2].length, 7);
  slider.SetRange(0, 2000000000);
  slider.SetFrequency(1);
  // Travel 50 gives at most 51 tick positions even when the frequency would ask for two billion.
  EXPECT_LE(slider.Ticks().size(), 51u);  // never more ticks than pixels
}

TEST(Spinner, EachZonePaintsItsOwnPartOfTheReleasedOrPressedPicture) {
  TImageList pictures;
  pictures.CutCount(SolidStrip(16, 26, {0xFFFF0000, 0xFF00FF00}), 2);
  TDragSpinner spin;
  spin.SetImList(&pictures);
  // Pressing at y 3 hits the up zone; the grab is taken while pressed so that zone shows the
  // pressed green picture.
  QTest::mousePress(&spin, Qt::LeftButton, Qt::NoModifier, {8, 3});
  const QImage image = Grab(spin);
  QTest::mouseRelease(&spin, Qt::LeftButton, Qt::NoModifier, {8, 3});
  EXPECT_EQ(image.pixel(8, 0), 0xFF00FF00u);
  EXPECT_EQ(image.pixel(8, 8), 0xFF00FF00u);   // up zone paints y 0 .. t - 2
  EXPECT_EQ(image.pixel(8, 9), 0xFFFF0000u);   // the strip from t - 1
  EXPECT_EQ(image.pixel(8, 25), 0xFFFF0000u);

  TDragSpinner plain;  // built-in bevels and arrows
  const QImage drawn = Grab(plain);
  // The built-in look is pinned at fixed pixels: a black outer corner, white and light grey inner
  // edges, a mid grey lower edge and a black arrow point.
  EXPECT_EQ(drawn.pixel(0, 0), kBlack);
  EXPECT_EQ(drawn.pixel(1, 1), kWhite);
  EXPECT_EQ(drawn.pixel(2, 1), 0xFFE0E0E0u);
  EXPECT_EQ(drawn.pixel(2, 6), 0xFFA0A0A0u);
  EXPECT_EQ(drawn.pixel(5, 5), kBlack);  // the up arrow, centred in its zone
}

TEST(PictureButton, CaptionIsShadowedAndPlacedByTextAlign) {
  TImageList picture;
  picture.CutCount(SolidStrip(20, 10, {0xFF0000FF, 0xFF00FFFF}), 2);
  TImageButton button;
  button.SetImList(&picture);
  // Without a resize the button takes the picture size.
  EXPECT_EQ(button.size(), QSize(20, 10));
  button.resize(80, 60);
  button.SetCaption("Hi");
  QFont crisp = button.font();
  // Antialiasing is off so the caption's pixels are exactly red or exactly black, which the colour
  // matches below need.
  crisp.setStyleStrategy(QFont::NoAntialias);
  button.setFont(crisp);
  QPalette pal = button.palette();
  pal.setColor(QPalette::ButtonText, QColor(255, 0, 0));
  button.setPalette(pal);
  // s is the margin the expected positions keep between the edges, the picture and the caption.
  const int s = 2;
  const QSize text = button.CaptionRect().size();
  struct Case {
    int align;
    QPoint image, caption;
  } cases[] = {
      {0, {30, 60 - s - 10}, {s, 48 - s - text.height()}},
      {2, {30, 48}, {80 - s - text.width(), 48 - s - text.height()}},
      {3, {s, 25}, {80 - s - text.width(), (60 - text.height()) / 2}},
      {4, {30, s}, {80 - s - text.width(), s + 10 + s}},
      {6, {30, s}, {s, s + 10 + s}},
      {7, {80 - s - 20, 25}, {s, (60 - text.height()) / 2}},
      {8, {30, 25}, {(80 - text.width()) / 2, (60 - text.height()) / 2}},
  };
  // Align 8 centres both, the picture at ((80 - 20) / 2, (60 - 10) / 2) = (30, 25); the other
  // values push picture and caption s pixels in from the edges, the caption sitting s beyond the
  // picture where they share a side.
  for (const Case& c : cases) {
    button.SetTextAlign(c.align);
    EXPECT_EQ(button.ImageRect().topLeft(), c.image) << c.align;
    EXPECT_EQ(button.CaptionRect().topLeft(), c.caption) << c.align;
  }

  // The black copy lies one pixel right and down of the coloured one.
  auto extent = [](const QImage& image, auto match) {
    // Grows an empty rect by each matching pixel, giving the bounding box of all matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (match(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
  };
  button.SetTextAlign(8);
  const QImage up = Grab(button);
  const QRect red = extent(up, [](QRgb p) { return qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0; });
  const QRect black = extent(up, [](QRgb p) { return p == 0xFF000000; });
  ASSERT_FALSE(red.isEmpty());
  EXPECT_EQ(black.bottomRight(), red.bottomRight() + QPoint(1, 1));
  // The caption rect grown by one pixel right and down must hold the whole shadow, so the shadow
  // never spills further.
  EXPECT_TRUE(button.CaptionRect().adjusted(0, 0, 1, 1).contains(black));
  // The centre of the picture shows the released blue.
  EXPECT_EQ(up.pixel(30, 25), 0xFF0000FFu);

  button.SetDown(true);  // the pressed picture and the caption darkened by 32
  const QImage down = Grab(button);
  EXPECT_EQ(down.pixel(30, 25), 0xFF00FFFFu);
  // Darkening red by 32 gives 255 - 32 = 223, and no full red pixel may remain.
  EXPECT_FALSE(extent(down, [](QRgb p) { return qRed(p) == 223 && qGreen(p) == 0; }).isEmpty());
  EXPECT_TRUE(extent(down, [](QRgb p) { return qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0; }).isEmpty());
}

TEST(Gauge, BarFillsItsShareAndTheTextChangesColourOverIt) {
  TProgressGauge gauge;
  gauge.resize(106, 20);
  gauge.SetPosition(50);
  EXPECT_EQ(gauge.BarWidth(), 50);
  EXPECT_EQ(gauge.Text(), "50%");
  const QImage image = Grab(gauge);
  EXPECT_EQ(image.pixel(4, 4), 0xFFFF0000u);   // red: colour 255 is 0x0000FF
  EXPECT_EQ(image.pixel(100, 4), kBlack);
  // Each channel gets 144 added and is capped at 255: 0 becomes 144, 100 becomes 244, and 112
  // would be 256, so it stays 255.
  EXPECT_EQ(TProgressGauge::ShadowColour(255), MakeColour(255, 144, 144));
  EXPECT_EQ(TProgressGauge::ShadowColour(MakeColour(100, 112, 0)), MakeColour(244, 255, 144));
  gauge.SetMax(0);  // treated as 1
  EXPECT_EQ(gauge.Position(), 0);
  EXPECT_EQ(gauge.Text(), "0%");
  gauge.SetMax(3);
  gauge.SetPosition(9);
  // Position 9 over a max of 3 still reads 100%, not 300%.
  EXPECT_EQ(gauge.Text(), "100%");
}

TEST(Wallpaper, TilesFromTheTopLeftUnlessOnPaintTakesOver) {
  // Only the top-left pixel of the tile is white, so after tiling white falls where x and y are
  // both even.
  QImage tile(2, 2, QImage::Format_RGB32);
  tile.setPixel(0, 0, kWhite);
  tile.setPixel(1, 0, kBlack);
  tile.setPixel(0, 1, kBlack);
  tile.setPixel(1, 1, kBlack);
  TWallpaperPanel panel;
  panel.resize(5, 5);
  EXPECT_EQ(Grab(panel).pixel(2, 2), kBlack);  // black without a wallpaper
  panel.SetWallpaper(tile);
  QImage image = Grab(panel);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image.pixel(x, y), (x % 2 == 0 && y % 2 == 0) ? kWhite : kBlack);
  // Once OnPaint is set it draws instead of the wallpaper.
  panel.OnPaint = [&panel](QPainter& p) { p.fillRect(panel.rect(), Qt::red); };
  EXPECT_EQ(Grab(panel).pixel(0, 0), 0xFFFF0000u);
}

TEST(Keys, PlayingKeysTurnSilverAndTheMiddleNoteIsSteelBlue) {
  TPianoKeyboard keys;
  keys.SetMiddleNote(38);  // D3, the second white key
  QImage image = Grab(keys);
  // x 5 lies on the first white key and x 15 on the second, the middle note.
  EXPECT_EQ(image.pixel(5, 45), kWhite);
  EXPECT_EQ(image.pixel(15, 45), ToQColor(TPianoKeyboard::kMiddleColour).rgb());
  QTest::mousePress(&keys, Qt::LeftButton, Qt::NoModifier, {5, 45});
  image = Grab(keys);
  // Held down, the first key turns silver, 0xC0C0C0.
  EXPECT_EQ(image.pixel(5, 45), 0xFFC0C0C0u);
  EXPECT_EQ(image.pixel(9, 10), kBlack);  // C# stays black
  QTest::mouseRelease(&keys, Qt::LeftButton, Qt::NoModifier, {5, 45});
  // Release returns it to white.
  EXPECT_EQ(Grab(keys).pixel(5, 45), kWhite);
}

TEST(HintWindow, ShowsTheShortHintInTheHintColourWithItsBevel) {
  THintWindow::Install(*qApp);
  QWidget owner;
  owner.resize(50, 20);
  // Only the text before the bar, the short hint, is shown in the window.
  SetHint(&owner, "Loop|Loop patterns");
  owner.show();
  QHelpEvent help(QEvent::ToolTip, {5, 5}, owner.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&owner, &help);
  THintWindow* hint = nullptr;
  // The hint is found as a visible top-level THintWindow; if several are visible the last one
  // wins.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* h = qobject_cast<THintWindow*>(w); h && h->isVisible()) hint = h;
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), "Loop");
  const QImage shot = hint->grab().toImage();
  const uint32_t back = kHintBackColour;
  // The bevel is two pixels deep: the outer edge is brightened by 160 at top left and darkened by
  // 100 at bottom right, the inner edge the reverse, with the plain back colour inside.
  EXPECT_EQ(shot.pixelColor(0, 0), ToQColor(ColourBrightness(back, 160)));          // outer top left
  EXPECT_EQ(shot.pixelColor(1, 1), ToQColor(ColourBrightness(back, -100)));         // inner top left
  EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), ToQColor(ColourBrightness(back, -100)));
  EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), ToQColor(ColourBrightness(back, 160)));
  EXPECT_EQ(shot.pixelColor(2, shot.height() / 2), ToQColor(back));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&owner, &leave);
  // Leaving the owner hides the hint.
  EXPECT_FALSE(hint->isVisible());
}

}  // namespace
