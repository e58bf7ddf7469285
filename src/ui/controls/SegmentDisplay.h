#pragma once
// TSegmentDisplay: a row of seven-segment digits painted from an image list
// (image 0 blank, 1 to 10 the digits 0 to 9). Leading zeros stay blank.
#include <QWidget>

class TImageList;

class TSegmentDisplay : public QWidget {
  Q_OBJECT
 public:
  explicit TSegmentDisplay(QWidget* parent = nullptr);

  int Value() const { return value_; }
  void SetValue(int value);
  int FormatWidth() const { return formatWidth_; }
  void SetFormatWidth(int digits);
  int Gap() const { return gap_; }
  void SetGap(int gap);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  const TImageList* ImList() const { return imList_; }
  void SetImList(const TImageList* list);

  // The image shown at place i (0 = rightmost digit).
  int ImageAt(int place) const;
  void ImagesChanged();

 signals:
  void OnMouseDown(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  void Fit();
  int value_ = 0;
  int formatWidth_ = 1;
  int gap_ = 0;
  bool autoSize_ = true;
  const TImageList* imList_ = nullptr;
};
