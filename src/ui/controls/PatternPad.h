#pragma once
// TPatternPad: the 3 x 3 keypad on the remote-control panel that picks the edited pattern
// 1..9 (7 8 9 on top, 1 2 3 at the bottom). Image k of its list shows digit k, image 0
// no digit (a pattern above 9).
#include <QWidget>

class TImageList;

class TPatternPad : public QWidget {
  Q_OBJECT
 public:
  explicit TPatternPad(QWidget* parent = nullptr);

  int Value() const { return value_; }
  void SetValue(int value);  // any pattern number; fires nothing
  void SetPictures(const TImageList* pictures);
  void ImagesChanged();  // the list was refilled: take its size again

 signals:
  void OnChange(int value);  // a click chose 1..9

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  const TImageList* pictures_ = nullptr;
  int value_ = 1;
};
