#pragma once
// TDragSpinner: a spinner of three zones stacked vertically. The top zone steps up, the
// bottom zone steps down (both repeat while held), the strip between them drags the value.
#include <QWidget>
#include <array>

class QTimer;
class TImageList;

class TDragSpinner : public QWidget {
  Q_OBJECT
 public:
  enum TZone { ZoneNone = -1, ZoneUp = 0, ZoneStrip = 1, ZoneDown = 2 };
  static constexpr int kFirstRepeatMs = 200;
  static constexpr int kRepeatMs = 50;

  explicit TDragSpinner(QWidget* parent = nullptr);

  int Value() const { return value_; }
  void SetValue(int value);  // clamps; fires OnChange when it changed, from code too
  int Min() const { return min_; }
  void SetMin(int min);
  int Max() const { return max_; }
  void SetMax(int max);
  int MoveSpeed() const { return moveSpeed_; }
  void SetMoveSpeed(int speed) { moveSpeed_ = speed; }
  const TImageList* ImList() const { return imList_; }
  void SetImList(const TImageList* list);
  void ImagesChanged() { update(); }

  TZone ZoneAt(int y) const;
  // The rectangle in which a zone paints its released or pressed picture.
  QRect PaintRect(TZone zone) const;
  bool ZonePressed(TZone zone) const { return zone != ZoneNone && pressed_[zone]; }
  const QTimer* RepeatTimer() const { return repeat_; }

 signals:
  void OnChange();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  int SplitTop() const { return (height() - 6) / 2; }
  void RepeatTick();
  void PaintBuiltin(QPainter& p, TZone zone);

  int value_ = 0;
  int min_ = 0;
  int max_ = 1000;
  int moveSpeed_ = 16;
  const TImageList* imList_ = nullptr;
  std::array<bool, 3> pressed_{};
  TZone zone_ = ZoneNone;
  int originY_ = 0;
  int startValue_ = 0;
  QTimer* repeat_ = nullptr;  // made on first use
};
