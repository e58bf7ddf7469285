#pragma once
// TDragHandle: a sunken bevel that drags another control (usually its window) with the mouse.
#include <QPointer>
#include <QWidget>

class TDragHandle : public QWidget {
  Q_OBJECT
 public:
  explicit TDragHandle(QWidget* parent = nullptr);
  QWidget* MoveControl() const { return moveControl_; }
  void SetMoveControl(QWidget* control) { moveControl_ = control; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QPointer<QWidget> moveControl_;
  bool dragging_ = false;
  QPoint start_;
};
