/*
 * Declares the track slider and its knob. The slider owns the knob as a Qt child and places it
 * with setGeometry using its public geometry functions. Through friend access, the knob passes its
 * left-button press, drag and release to the slider's private handlers. Geometry is computed along
 * and across the track, so both orientations share one code path. OnChange and OnRelease separate
 * each user change from the end of an interaction.
 */
#pragma once
// TTrackSlider: a slider whose knob is a picture (TSliderKnob, a child widget). The value
// follows the knob's centre; clicks on the track page toward the pointer.
#include <QWidget>

class QTimer;
class TImageList;
class TTrackSlider;

class TSliderKnob : public QWidget {
  Q_OBJECT
 public:
  explicit TSliderKnob(TTrackSlider* slider);
  // True between a left press and its release on the knob; selects the pressed picture.
  bool Pressed() const { return pressed_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  // The owning slider, which is also the knob's Qt parent; it supplies the pictures and receives
  // the mouse input.
  TTrackSlider* slider_;
  bool pressed_ = false;
};

class TTrackSlider : public QWidget {
  Q_OBJECT
 public:
  enum TOrientation { Horizontal, Vertical };
  enum TTickMarks { TicksTopLeft, TicksBottomRight, TicksBoth };
  // Interval between repeated page steps while the track is held.
  static constexpr int kPageRepeatMs = 50;

  explicit TTrackSlider(QWidget* parent = nullptr);

  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int v);  // clamps; fires nothing
  TOrientation Orientation() const { return orientation_; }
  void SetOrientation(TOrientation o);
  int LineSize() const { return lineSize_; }
  // No clamp or repaint: the new size applies from the next key or page step.
  void SetLineSize(int v) { lineSize_ = v; }
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v) { pageSize_ = v; }
  int Frequency() const { return frequency_; }
  void SetFrequency(int v);
  int nBigTicks() const { return bigTicks_; }
  void SetnBigTicks(int v);
  TTickMarks TickMarks() const { return tickMarks_; }
  void SetTickMarks(TTickMarks t);
  bool FocusOnClick() const { return focusOnClick_; }
  void SetFocusOnClick(bool on);
  bool CanGetFocus() const { return canGetFocus_; }
  void SetCanGetFocus(bool on);
  int SideGap() const { return sideGap_; }
  void SetSideGap(int v);
  const TImageList* KnobIL() const;  // the built-in knob when none was given
  void SetKnobIL(const TImageList* list);
  const TImageList* BackIL() const { return backIL_; }
  void SetBackIL(const TImageList* list);
  void ImagesChanged();

  // Geometry along the track.
  int KnobLength() const;  // L
  int Travel() const;      // T
  int KnobOffset() const;  // where the knob starts along the track
  int PositionAt(int along) const;  // the position whose knob centre is at this pixel
  int CrossCentre() const;          // c
  QRect KnobRect() const;
  // A tick mark's pixel along the track and its length, long or short.
  struct Tick {
    int along;
    int length;
  };
  std::vector<Tick> Ticks() const;

  TSliderKnob* Knob() const { return knob_; }

 signals:
  void OnChange();   // every change made by the user
  void OnRelease();  // the user finished a change

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void focusOutEvent(QFocusEvent*) override;

 private:
  friend class TSliderKnob;
  // These three pick x or y, and width or height, by orientation so the geometry code never
  // branches.
  int Along(const QPoint& p) const { return orientation_ == Vertical ? p.y() : p.x(); }
  int TrackLength() const { return orientation_ == Vertical ? height() : width(); }
  int CrossSize() const { return orientation_ == Vertical ? width() : height(); }
  void UserSetPosition(int v);
  void PlaceKnob();
  void PageTowardPointer();
  void ApplyFocusPolicy();
  void KnobPressed(const QPoint& inSlider);
  void KnobMoved(const QPoint& inSlider);
  void MouseUp();

  int min_ = 0;
  int max_ = 1000;
  int position_ = 0;
  TOrientation orientation_ = Vertical;
  int lineSize_ = 10;
  int pageSize_ = 100;
  int frequency_ = 50;
  int bigTicks_ = 3;
  TTickMarks tickMarks_ = TicksBoth;
  bool focusOnClick_ = true;
  bool canGetFocus_ = true;
  int sideGap_ = 5;
  const TImageList* knobIL_ = nullptr;
  const TImageList* backIL_ = nullptr;
  // Created in the constructor as a child, so Qt deletes it with the slider.
  TSliderKnob* knob_;
  QTimer* pageTimer_;
  // Pointer coordinate along the track, updated while the track is held and read by each page
  // step.
  int pointerAlong_ = 0;
  // Set when a key changed the position and OnRelease has not yet been sent.
  bool keyChanged_ = false;
};
