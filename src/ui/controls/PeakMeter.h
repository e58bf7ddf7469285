#pragma once
// A two-bar peak meter.
#include <QWidget>
#include <cstdint>

class TImageList;

class TPeakMeter : public QWidget {
  Q_OBJECT
 public:
  explicit TPeakMeter(QWidget* parent = nullptr);

  int32_t LeftPeak() const { return leftPeak_; }
  void SetLeftPeak(int32_t peak) { leftPeak_ = peak; }
  int32_t RightPeak() const { return rightPeak_; }
  void SetRightPeak(int32_t peak) { rightPeak_ = peak; }
  const TImageList* Images() const { return images_; }
  void SetImages(const TImageList* list);

  // Lit pixels of a bar image of the given width for a peak already within 0..32767.
  static int LitLength(int32_t peak, int imageWidth);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int32_t leftPeak_ = 0;
  int32_t rightPeak_ = 0;
  const TImageList* images_ = nullptr;
};
