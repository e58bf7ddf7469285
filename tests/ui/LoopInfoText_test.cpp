// The loop info text between the loop's rich text and the editor's QTextDocument, the
// editor's own ways in (typed text with the format keys, pasted pictures) and the viewer.
#include <QBuffer>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "UiTestSupport.h"
#include "ui/loopinfo/LoopInfoEditor.h"
#include "ui/loopinfo/LoopInfoViewer.h"
#include "ui/loopinfo/RichTextConvert.h"

namespace {

// Draws a filled image in RGB32, encodes it as PNG into a QByteArray through a QBuffer, and copies
// the bytes into the vector that a picture run holds.
std::vector<uint8_t> Png(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  image.setPixelColor(0, 0, Qt::black);  // not all one colour, so a mix-up shows
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// Decodes the PNG bytes and converts the result to RGB32, so two pictures compare by their pixels
// whatever format the decoder picks.
QImage Decoded(const std::vector<uint8_t>& png) {
  return QImage::fromData(png.data(), static_cast<int>(png.size()), "PNG").convertToFormat(QImage::Format_RGB32);
}

// Pictures compare by their pixels: PNG files of one image may differ in bytes.
void ExpectSameText(const TRichText& actual, const TRichText& expected) {
  // An ASSERT here returns from this helper only; the calling test records the failure and carries
  // on.
  ASSERT_EQ(actual.paragraphs.size(), expected.paragraphs.size());
  for (size_t p = 0; p < expected.paragraphs.size(); ++p) {
    const auto& a = actual.paragraphs[p].runs;
    const auto& e = expected.paragraphs[p].runs;
    ASSERT_EQ(a.size(), e.size()) << "paragraph " << p;
    for (size_t r = 0; r < e.size(); ++r) {
      SCOPED_TRACE(testing::Message() << "paragraph " << p << " run " << r);
      EXPECT_EQ(a[r].IsPicture(), e[r].IsPicture());
      if (e[r].IsPicture()) {
        EXPECT_EQ(Decoded(a[r].png), Decoded(e[r].png));
        EXPECT_EQ(a[r].widthTwips, e[r].widthTwips);
        EXPECT_EQ(a[r].heightTwips, e[r].heightTwips);
      } else {
        EXPECT_EQ(a[r].text, e[r].text);
        EXPECT_EQ(a[r].format, e[r].format);
      }
    }
  }
}

// A default TCharFormat gives the plain run that the typed-text test below calls normal.
TTextRun Text(std::string text, TCharFormat format = {}) {
  TTextRun run;
  run.text = std::move(text);
  run.format = format;
  return run;
}

TEST(LoopInfoText, EveryKeptFormatSurvivesTheTripThroughTheEditorDocument) {
  TCharFormat bold, italic, underline, red, big, all;
  bold.bold = true;
  italic.italic = true;
  underline.underline = true;
  red.colour = 0x0000FF;  // BGR
  big.halfPoints = 36;
  all = {true, true, true, 17, 0x00FF8040};
  TTextRun picture;
  picture.png = Png(12, 8, Qt::red);
  TTextRun scaled;
  scaled.png = Png(5, 5, Qt::blue);
  // The scaled picture gets a size in twips that its 5 x 5 pixels would not give, so the trip must
  // keep the stated size and not fall back to the image's own.
  scaled.widthTwips = 10 * 15;
  scaled.heightTwips = 20 * 15;

  TRichText text;
  // One run per kept format, a run with all of them, an empty paragraph, a line break inside a
  // run, two pictures among text, and non-ASCII text.
  text.paragraphs = {
      {{Text("plain "), Text("bold", bold), Text(" italic", italic), Text(" under", underline)}},
      {{Text("red", red), Text(" big", big), Text(" all at once", all)}},
      {},
      {{Text("line one\nline two"), picture, Text(" between "), scaled}},
      {{Text("Grüße, ünïcode")}},
  };
  QTextDocument document;
  RichTextToDocument(text, document);
  const TRichText back = RichTextFromDocument(document);
  // The document gives back the normalised form of the text, not the text as built, and the same
  // must hold after writing and reading the loop file's RTF.
  ExpectSameText(back, text.Normalised());
  // And on through the loop file's form.
  ExpectSameText(ReadRtf(WriteRtf(back)), text.Normalised());
}

TEST(LoopInfoText, AnOversizedPictureFromAFileIsLeftOut) {
  TRichText text;
  TTextRun huge;
  huge.png = Png(4, 4, Qt::green);
  // The header claims 100000 x 100000 pixels.
  auto put = [&](size_t at, uint32_t value) {
    // Stores the value big-endian, the byte order PNG uses for its numbers.
    for (int i = 0; i < 4; ++i) huge.png[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  // In a PNG, bytes 16 to 23 are the width and height of the IHDR chunk, which follows the 8-byte
  // signature and the chunk's length and type.
  put(16, 100000);
  put(20, 100000);
  // With its checksum made right again, so that only the size can stop it.
  uint32_t crc = 0xFFFFFFFF;
  // A bitwise CRC-32 with the reflected polynomial over the chunk's type and its 13 data bytes
  // (bytes 12 to 28); its complement is written at byte 29.
  for (size_t i = 12; i < 29; ++i) {
    crc ^= huge.png[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  put(29, ~crc);
  text.paragraphs = {{{Text("before"), huge, Text("after")}}};
  QTextDocument document;
  RichTextToDocument(text, document);
  // The picture is dropped while the text runs on both sides stay, joined with nothing between
  // them.
  EXPECT_EQ(document.toPlainText(), "beforeafter");
}

TEST(LoopInfoText, TypedTextWithFormatKeysAndAPastedPictureReachTheLoopText) {
  TInfoTextEdit edit(nullptr);
  edit.show();
  // The edit must be exposed and active, with focus, before key clicks reach it and Ctrl+B toggles
  // bold.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.activateWindow();
  edit.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
  QTest::keyClicks(&edit, "Hello ");
  QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(&edit, "world");
  QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
  // Return ends the first paragraph, so the pasted picture lands alone in the second.
  QTest::keyClick(&edit, Qt::Key_Return);
  QImage image(6, 3, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QMimeData pasted;
  pasted.setImageData(image);
  // What a paste does with the clipboard's data.
  struct Paster : TInfoTextEdit {
    using TInfoTextEdit::insertFromMimeData;
  };
  // insertFromMimeData is protected; a derived type that re-exports it with a using-declaration
  // reaches it without a real clipboard.
  static_cast<Paster&>(edit).insertFromMimeData(&pasted);

  const TRichText text = RichTextFromDocument(*edit.document());
  ASSERT_EQ(text.paragraphs.size(), 2u);
  TCharFormat normal, bold;
  bold.bold = true;
  ASSERT_EQ(text.paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(text.paragraphs[0].runs[0].text, "Hello ");
  EXPECT_EQ(text.paragraphs[0].runs[0].format, normal) << "typed text is 10 points, the loop's default";
  EXPECT_EQ(text.paragraphs[0].runs[1].text, "world");
  EXPECT_EQ(text.paragraphs[0].runs[1].format, bold);
  ASSERT_EQ(text.paragraphs[1].runs.size(), 1u);
  ASSERT_TRUE(text.paragraphs[1].runs[0].IsPicture());
  // The pasted image must come back with its own pixels, compared after the same RGB32 conversion.
  EXPECT_EQ(Decoded(text.paragraphs[1].runs[0].png), image);
}

}  // namespace

namespace {

TEST(LoopInfoViewer, ShowsTitleTextAndLinkLineOnlyWhenThereIsALinkAndClosesOnAClick) {
  TLoopInfo info;
  info.title = "Groove";
  info.text = TRichText::FromPlainText("first\nsecond");
  TLoopInfoViewer viewer(nullptr);
  // One pass with a link, whose ampersand the label must escape as &amp;, and one without, where
  // the link line stays hidden; each pass calls ShowInfo again because the click at its end closes
  // the viewer.
  for (const std::string link : {"https://example.org/a?b=1&c=2", ""}) {
    SCOPED_TRACE(link);
    info.link = link;
    viewer.ShowInfo(info);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(viewer.Caption()->text(), "Groove");
    EXPECT_EQ(viewer.Text()->toPlainText(), "first\nsecond");
    EXPECT_EQ(viewer.Link()->isVisible(), !link.empty());
    if (!link.empty()) EXPECT_TRUE(viewer.Link()->text().contains("example.org/a?b=1&amp;c=2"));
    QTest::mouseClick(viewer.Text()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(viewer.isVisible()) << "a click on the text closes it";
  }
}

}  // namespace
