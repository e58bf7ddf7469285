/*
 * Converts loop info text between TRichText and QTextDocument. Writing goes paragraph by paragraph
 * through InsertRichText, which inserts formatted text and decoded PNG pictures, storing each
 * picture as a document resource under a generated name. Reading walks blocks and fragments back
 * into runs and re-encodes each picture resource as PNG. On the TRichText side sizes are in twips
 * and half-points; on the Qt side they are in pixels and points; colours are kept with red in the
 * low byte.
 */
#include "ui/loopinfo/RichTextConvert.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <cmath>

#include "formats/PictureLimits.h"

namespace {

// Division rounds by adding half first: 307 twips gives (307+7)/15 = 20 px, and 308 gives 21.
constexpr int kTwipsPerPixel = 15;  // at 96 dpi
const QString kPictureScheme = QStringLiteral("tamborix-picture:");

QTextCharFormat ToCharFormat(const TCharFormat& f) {
  QTextCharFormat c;
  c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  c.setFontItalic(f.italic);
  c.setFontUnderline(f.underline);
  // Half-points to points: 24 gives 12.0 pt; zero or negative values are clamped to 1, which gives
  // 0.5 pt.
  c.setFontPointSize(std::max(1, f.halfPoints) / 2.0);
  if (f.colour) {
    const uint32_t bgr = *f.colour;
    // Red is in the low byte: 0x0000FF gives pure red, 0xFF0000 gives pure blue.
    c.setForeground(QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
  }
  return c;
}

TCharFormat FromCharFormat(const QTextCharFormat& c, double defaultPoints) {
  TCharFormat f;
  // DemiBold and heavier count as bold, the same threshold the Ctrl+B toggle uses.
  f.bold = c.fontWeight() >= QFont::DemiBold;
  f.italic = c.fontItalic();
  f.underline = c.fontUnderline();
  // fontPointSize is 0 when the fragment has no size of its own, so it takes the document default:
  // 10.0 pt gives 20 half-points, and 10.3 pt rounds 20.6 to 21.
  const double points = c.fontPointSize() > 0 ? c.fontPointSize() : defaultPoints;
  f.halfPoints = std::max(1, static_cast<int>(std::lround(points * 2)));
  // Only an explicit foreground is stored, so text without its own colour keeps no colour.
  if (c.foreground().style() != Qt::NoBrush) {
    const QColor q = c.foreground().color();
    f.colour = static_cast<uint32_t>(q.red()) | static_cast<uint32_t>(q.green()) << 8 | static_cast<uint32_t>(q.blue()) << 16;
  }
  return f;
}

QImage DecodePicture(const std::vector<uint8_t>& png) {
  QByteArray bytes(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "PNG");
  // size() reads only the image header, so the limits are checked before any pixels are decoded.
  const QSize size = reader.size();
  // The loop file is not trusted: its picture's header is checked before decoding.
  if (!size.isValid() || !PictureSizeIsSane(size.width(), size.height())) return {};
  return reader.read();
}

std::vector<uint8_t> EncodePicture(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A null image or a failed save gives an empty vector, and RichTextFromDocument drops such
  // pictures.
  if (image.isNull() || !image.save(&buffer, "PNG")) return {};
  return {bytes.begin(), bytes.end()};
}

}  // namespace

bool InsertPicture(QTextCursor& cursor, const QImage& image, int widthPixels, int heightPixels) {
  // Pasted pictures go through the same size limits as pictures read from a loop.
  if (image.isNull() || !PictureSizeIsSane(image.width(), image.height())) return false;
  // Names stay unique across pastes into one document.
  static int pictures = 0;
  // The counter is function-static, so its numbering carries on across every document and call.
  const QString name = kPictureScheme + QString::number(++pictures);
  cursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat f;
  f.setName(name);
  // A size is applied only when both sides are positive; otherwise the picture shows at its
  // natural size.
  if (widthPixels > 0 && heightPixels > 0) {
    f.setWidth(widthPixels);
    f.setHeight(heightPixels);
  }
  cursor.insertImage(f);
  return true;
}

void InsertRichText(QTextCursor& cursor, const TRichText& text) {
  for (size_t p = 0; p < text.paragraphs.size(); ++p) {
    // A new block comes before every paragraph except the first, so the first paragraph continues
    // the cursor's current block.
    if (p > 0) cursor.insertBlock();
    for (const TTextRun& run : text.paragraphs[p].runs) {
      if (run.IsPicture()) {
        // Pictures that fail to decode or are too large are skipped silently, because
        // InsertPicture's false result is ignored.
        InsertPicture(cursor, DecodePicture(run.png), (run.widthTwips + kTwipsPerPixel / 2) / kTwipsPerPixel,
                      (run.heightTwips + kTwipsPerPixel / 2) / kTwipsPerPixel);
        continue;
      }
      QString t = QString::fromStdString(run.text);
      // A newline inside a run becomes a line separator, a break within the paragraph;
      // RichTextFromDocument turns it back into a newline.
      t.replace(QChar('\n'), QChar::LineSeparator);
      cursor.insertText(t, ToCharFormat(run.format));
    }
  }
}

void RichTextToDocument(const TRichText& text, QTextDocument& document) {
  document.clear();
  QTextCursor cursor(&document);
  InsertRichText(cursor, text);
}

TRichText RichTextFromDocument(const QTextDocument& document) {
  TRichText text;
  // A default font sized in pixels reports a point size of -1, so kInfoDefaultPointSize is used
  // instead.
  const double defaultPoints = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : kInfoDefaultPointSize;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    TParagraph paragraph;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
        QImage picture = resource.value<QImage>();
        // The resource may be stored as a QPixmap rather than a QImage, so that form is tried as
        // well.
        if (picture.isNull()) picture = resource.value<QPixmap>().toImage();
        TTextRun run;
        run.png = EncodePicture(picture);
        // A picture that cannot be encoded is dropped rather than kept as an empty run.
        if (run.png.empty()) continue;
        if (image.width() > 0 && image.height() > 0) {
          // Pixels to twips: 20 px gives 300 twips; without an explicit size, the run keeps its
          // default twips.
          run.widthTwips = static_cast<int>(std::lround(image.width() * kTwipsPerPixel));
          run.heightTwips = static_cast<int>(std::lround(image.height() * kTwipsPerPixel));
        }
        // One fragment may hold several copies of the same picture.
        for (int i = 0; i < fragment.length(); ++i) paragraph.runs.push_back(run);
        continue;
      }
      QString t = fragment.text();
      t.replace(QChar::LineSeparator, QChar('\n'));
      // Object replacement characters stand in for images inside the text and are removed from it.
      t.remove(QChar::ObjectReplacementCharacter);
      TTextRun run;
      run.format = FromCharFormat(format, defaultPoints);
      run.text = t.toStdString();
      paragraph.runs.push_back(std::move(run));
    }
    text.paragraphs.push_back(std::move(paragraph));
  }
  return text.Normalised();
}
