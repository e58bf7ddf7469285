#pragma once
// TNumberBox: a number box with a small up/down button pair at its right edge.
#include <QLineEdit>

class QTimer;
class TNumberBoxButtons;

class TNumberBox : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr int kButtonWidth = 15;
  static constexpr int kButtonHeight = 17;

  explicit TNumberBox(QWidget* parent = nullptr);

  int MinValue() const { return minValue_; }
  void SetMinValue(int v) { minValue_ = v; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int v) { maxValue_ = v; }
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool on) { editorEnabled_ = on; }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool on) { setReadOnly(on); }

  int Value() const;          // the text as a decimal number, 0 when it is none
  void SetValue(int value);   // clamped unless MinValue equals MaxValue, written as text
  int Clamp(int value) const;

  QWidget* Buttons() const;
  void StepUp();
  void StepDown();

 signals:
  void OnChange();  // the text changed

 protected:
  void keyPressEvent(QKeyEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void Step(int direction);
  int minValue_ = 0;
  int maxValue_ = 0;
  int increment_ = 1;
  bool editorEnabled_ = true;
  TNumberBoxButtons* buttons_ = nullptr;
};

// The button pair: the upper half steps up, the lower half down; holding repeats after
// 200 ms, then every 50 ms, while the pointer stays on the pressed half.
class TNumberBoxButtons : public QWidget {
  Q_OBJECT
 public:
  explicit TNumberBoxButtons(TNumberBox* owner);
  int PressedHalf() const { return pressed_; }  // -1 none, 0 up, 1 down
  const QTimer* RepeatTimer() const { return repeat_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  int HalfAt(const QPoint& p) const;
  void Fire();
  TNumberBox* owner_;
  int pressed_ = -1;
  bool over_ = false;
  QTimer* repeat_;
};
