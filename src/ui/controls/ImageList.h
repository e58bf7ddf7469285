#pragma once
// A strip of equally sized pictures cut from one bitmap: knob frames, digits, button states.
#include <QImage>
#include <QRgb>
#include <optional>
#include <vector>

class QPainter;

class TImageList {
 public:
  // count > 0 parts of (bitmap width div count) pixels each.
  bool CutCount(const QImage& bitmap, int count, std::optional<QRgb> transparent = std::nullopt);
  // Parts of a fixed width; a remainder narrower than width is dropped.
  bool CutWidth(const QImage& bitmap, int width, std::optional<QRgb> transparent = std::nullopt);
  // A list of one picture (the cut-out backgrounds of the panel controls).
  void SetSingle(const QImage& image);
  void Clear();

  int Count() const { return static_cast<int>(images_.size()); }
  bool Empty() const { return images_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Masked() const { return masked_; }
  const QImage& Image(int index) const;

  // Out-of-range indices draw nothing.
  void Draw(QPainter& painter, int x, int y, int index) const;

  static QRgb BottomLeftColour(const QImage& bitmap);
  static QRgb TopLeftColour(const QImage& bitmap);

 private:
  bool Cut(const QImage& bitmap, int width, int count, std::optional<QRgb> transparent);
  std::vector<QImage> images_;
  int width_ = 0;
  int height_ = 0;
  bool masked_ = false;
};
