#pragma once
// A rotary knob drawn from an image list and turned by vertical drags.
#include <QWidget>
#include <cstdint>

class QMenu;
class TImageList;

class TKnob : public QWidget {
  Q_OBJECT
 public:
  explicit TKnob(QWidget* parent = nullptr);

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
