#pragma once
// The program's tool tip: hint text on the hint colour in a two-line bevel, the brighter
// lines outside at the top and left and inside at the bottom and right, the darker ones
// the other way round.
#include <QLabel>
#include <cstdint>

class QApplication;

constexpr uint32_t kHintBackColour = 0x00E1FFFF;  // pale yellow (0x00BBGGRR)

class THintWindow : public QLabel {
  Q_OBJECT
 public:
  // Takes over every widget's tool tip in the application.
  static void Install(QApplication& application);

  explicit THintWindow(QWidget* parent = nullptr);
  void ShowAt(const QPoint& globalPos, const QString& text);

 protected:
  void paintEvent(QPaintEvent* e) override;
};
