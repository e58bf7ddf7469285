/*
 * Declares TWaveScope, an oscilloscope widget that repaints whenever a colour, background list,
 * style or sample is set, and reports mouse presses by button.
 */
#pragma once
// An oscilloscope picture of a whole sample.
#include <QWidget>
#include <cstdint>

class TImageList;
struct TSampleData;

class TWaveScope : public QWidget {
  Q_OBJECT
 public:
  // These are the values for SetStyle; paintEvent treats any other value as StyleLines.
  enum { StyleLines = 0, StyleDots = 1, StyleBars = 2 };
  explicit TWaveScope(QWidget* parent = nullptr);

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
  const TSampleData* Sample() const { return sample_; }
  // The sample must stay alive while it is attached, because each paint reads it through this
  // pointer.
  void SetSample(const TSampleData* sample) { sample_ = sample; update(); }  // not owned

  // Column x shows this frame of the sample (W + 1 columns share the frames).
  static int64_t FrameIndex(int x, int width, int64_t frames);

 signals:
  void OnMouseDown(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  // Colours are 0x00BBGGRR values, converted with ToQColor when painting.
  uint32_t backColor_ = 0;
  uint32_t centerColor_ = 8421504;
  uint32_t lineColor_ = 16777215;
  const TImageList* backImages_ = nullptr;
  int32_t style_ = 0;
  // While this is null, only the background is painted.
  const TSampleData* sample_ = nullptr;
};
