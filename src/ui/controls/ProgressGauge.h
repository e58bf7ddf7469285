#pragma once
// TProgressGauge: a progress bar in a sunken frame with an optional percentage text.
#include <QWidget>
#include <cstdint>

class TProgressGauge : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressGauge(QWidget* parent = nullptr);

  int Position() const { return position_; }
  void SetPosition(int position);  // clamped to 0..Max
  int Max() const { return max_; }
  void SetMax(int max);
  bool ShowPercentage() const { return showPercentage_; }
  void SetShowPercentage(bool on);
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t colour);

  int BarWidth() const;  // filled pixels
  QString Text() const;
  static uint32_t ShadowColour(uint32_t bar);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int EffectiveMax() const { return max_ == 0 ? 1 : max_; }
  int position_ = 0;
  int max_ = 100;
  bool showPercentage_ = true;
  uint32_t color_ = 255;
};
