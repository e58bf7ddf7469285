#pragma once
// The audio displays and the knob: TWAVScope (oscilloscope of a whole sample),
// TWAVVolumeter (two-bar peak meter) and TWAVWheel (rotary knob turned by vertical drags).
#include <QWidget>
#include <cstdint>

class QMenu;
class TImageList;
struct TWAVSample;

class TWAVWheel : public QWidget {
  Q_OBJECT
 public:
  explicit TWAVWheel(QWidget* parent = nullptr);

  int Value() const { return value_; }
  void SetValue(int value);  // clamps and repaints; fires nothing
  int Max() const { return max_; }
  void SetMax(int max);
  int MoveSpeed() const { return moveSpeed_; }
  void SetMoveSpeed(int speed) { moveSpeed_ = speed; }
  const TImageList* WheelIL() const { return wheelIL_; }
  void SetWheelIL(const TImageList* list);
  bool Border() const { return border_; }
  void SetBorder(bool border);
  Qt::MouseButton MouseButton() const { return mouseButton_; }
  void SetMouseButton(Qt::MouseButton button) { mouseButton_ = button; }
  QMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

  int FrameIndex() const;  // the picture shown for the value
  void ImagesChanged();    // the list was refilled: take its size again and repaint

 signals:
  void OnChange();  // drags only, never values set from code

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;

 private:
  int value_ = 0;
  int max_ = 127;
  int moveSpeed_ = 32;
  const TImageList* wheelIL_ = nullptr;
  bool border_ = true;
  Qt::MouseButton mouseButton_ = Qt::LeftButton;
  QMenu* popupMenu_ = nullptr;
  bool dragging_ = false;
  int originY_ = 0;
  int startValue_ = 0;
  int speed_ = 0;
};

class TWAVScope : public QWidget {
  Q_OBJECT
 public:
  enum { StyleLines = 0, StyleDots = 1, StyleBars = 2 };
  explicit TWAVScope(QWidget* parent = nullptr);

  uint32_t BackColor() const { return backColor_; }
  void SetBackColor(uint32_t c) { backColor_ = c; update(); }
  uint32_t CenterColor() const { return centerColor_; }
  void SetCenterColor(uint32_t c) { centerColor_ = c; update(); }
  uint32_t LineColor() const { return lineColor_; }
  void SetLineColor(uint32_t c) { lineColor_ = c; update(); }
  const TImageList* BackImages() const { return backImages_; }
  void SetBackImages(const TImageList* list) { backImages_ = list; update(); }
  int32_t Style() const { return style_; }
  void SetStyle(int32_t style) { style_ = style; update(); }
  const TWAVSample* Sample() const { return sample_; }
  void SetSample(const TWAVSample* sample) { sample_ = sample; update(); }  // not owned

  // Column x shows this frame of the sample (W + 1 columns share the frames).
  static int64_t FrameIndex(int x, int width, int64_t frames);

 signals:
  void OnMouseDown(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  uint32_t backColor_ = 0;
  uint32_t centerColor_ = 8421504;
  uint32_t lineColor_ = 16777215;
  const TImageList* backImages_ = nullptr;
  int32_t style_ = 0;
  const TWAVSample* sample_ = nullptr;
};

class TWAVVolumeter : public QWidget {
  Q_OBJECT
 public:
  explicit TWAVVolumeter(QWidget* parent = nullptr);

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
