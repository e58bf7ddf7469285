/*
 * Cuts one bitmap into equally wide pictures standing side by side, and can optionally make one
 * colour transparent. The pictures are then returned or drawn by index. CutCount and CutWidth each
 * work out the value the caller left out (width or count) and pass both to Cut. Cut converts the
 * bitmap, keys out the colour, slices it, and records the size and mask state. SetSingle and Clear
 * replace the whole list, and out-of-range indices give an empty image or draw nothing.
 */
#include "ui/controls/ImageList.h"

#include <QPainter>

namespace {
// A single shared empty image lets Image return a reference for bad indices.
const QImage& NullImage() {
  static const QImage image;
  return image;
}
}  // namespace

bool TImageList::CutCount(const QImage& bitmap, int count, std::optional<QRgb> transparent) {
  if (bitmap.isNull() || count <= 0) return false;
  // The width comes from integer division, so a 100-pixel bitmap cut into 3 gives 33-pixel parts
  // and leaves the last column out. A count wider than the bitmap gives width 0, and Cut then
  // fails.
  return Cut(bitmap, bitmap.width() / count, count, transparent);
}

bool TImageList::CutWidth(const QImage& bitmap, int width, std::optional<QRgb> transparent) {
  if (bitmap.isNull() || width <= 0) return false;
  // Width 30 on a 100-pixel bitmap gives 3 parts; a bitmap narrower than width gives count 0, and
  // Cut fails.
  return Cut(bitmap, width, bitmap.width() / width, transparent);
}

bool TImageList::Cut(const QImage& bitmap, int width, int count, std::optional<QRgb> transparent) {
  // On failure the list keeps its previous pictures.
  if (width <= 0 || count <= 0) return false;
  QImage source = bitmap.convertToFormat(transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (transparent) {
    // Alpha is masked off on both sides so only RGB is compared, and every match becomes a fully
    // transparent 0 pixel.
    const QRgb key = *transparent & 0x00FFFFFFu;
    for (int y = 0; y < source.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
      for (int x = 0; x < source.width(); ++x)
        if ((line[x] & 0x00FFFFFFu) == key) line[x] = 0;
    }
    // The zeroed pixels are already valid premultiplied values, so the conversion keeps them
    // transparent.
    source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  images_.clear();
  // Each part is its own copy of the strip at x = i * width, and count * width never exceeds the
  // bitmap width for the counts the two callers derive.
  for (int i = 0; i < count; ++i) images_.push_back(source.copy(i * width, 0, width, source.height()));
  width_ = width;
  height_ = source.height();
  masked_ = transparent.has_value();
  return true;
}

void TImageList::SetSingle(const QImage& image) {
  images_.clear();
  if (image.isNull()) {
    width_ = height_ = 0;
    return;
  }
  images_.push_back(image.convertToFormat(QImage::Format_RGB32));
  width_ = image.width();
  height_ = image.height();
  masked_ = false;
}

void TImageList::Clear() {
  images_.clear();
  width_ = height_ = 0;
  masked_ = false;
}

const QImage& TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return NullImage();
  return images_[static_cast<size_t>(index)];
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return;
  painter.drawImage(x, y, images_[static_cast<size_t>(index)]);
}

QRgb TImageList::BottomLeftColour(const QImage& bitmap) {
  return bitmap.isNull() ? 0 : bitmap.pixel(0, bitmap.height() - 1);
}

QRgb TImageList::TopLeftColour(const QImage& bitmap) { return bitmap.isNull() ? 0 : bitmap.pixel(0, 0); }
