/*
 * Declares an on-screen keyboard widget that turns mouse presses, drags and releases into OnNoteOn
 * and OnNoteOff signals, each carrying a note number and a velocity. Geometry is worked out in a
 * logical frame: notes run along the widget's length and keys reach across its depth. This lets
 * one set of hit-testing and layout helpers serve both orientations. Per-note sounding state lives
 * in a 128-bit set, the last note and the pressed button are kept between mouse events, and the
 * brush and pen setters just store the value and repaint.
 */
#pragma once
// TPianoKeyboard: an on-screen piano keyboard that plays notes while the mouse holds a key.
#include <QBrush>
#include <QPen>
#include <QWidget>
#include <bitset>

class TPianoKeyboard : public QWidget {
  Q_OBJECT
 public:
  enum TOrientation { Horizontal, Vertical };
  static constexpr uint32_t kPlayingColour = 12632256;  // silver
  static constexpr uint32_t kMiddleColour = 45129872;   // light steel blue
  static constexpr int kDragRoomBelow = 255;

  explicit TPianoKeyboard(QWidget* parent = nullptr);

  int NoteWidth() const { return noteWidth_; }
  void SetNoteWidth(int w);
  TOrientation Orientation() const { return orientation_; }
  void SetOrientation(TOrientation o);
  int BaseOctave() const { return baseOctave_; }
  void SetBaseOctave(int octave);
  bool VelocityMode() const { return velocityMode_; }
  void SetVelocityMode(bool on) { velocityMode_ = on; }
  int MiddleNote() const { return middleNote_; }
  void SetMiddleNote(int note);
  QBrush BlackBrush() const { return blackBrush_; }
  void SetBlackBrush(const QBrush& b) { blackBrush_ = b; update(); }
  QBrush WhiteBrush() const { return whiteBrush_; }
  void SetWhiteBrush(const QBrush& b) { whiteBrush_ = b; update(); }
  QPen Pen() const { return pen_; }
  void SetPen(const QPen& p) { pen_ = p; update(); }

  // The button of the current (or last) press, read by the channel settings window.
  Qt::MouseButton PressedButton() const { return pressedButton_; }
  // Notes outside 0..127 answer false before the bitset is indexed, so any int may be passed.
  bool Sounding(int note) const { return note >= 0 && note < 128 && sounding_[static_cast<size_t>(note)]; }

  int BlackKeyWidth() const;
  int BlackKeyLength() const;
  struct Hit {
    int note = -1;  // -1: no key
    int velocity = 0;
  };
  Hit HitTest(const QPoint& p) const;  // in widget coordinates

 signals:
  void OnNoteOn(int note, int velocity);
  void OnNoteOff(int note, int velocity);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  // The keyboard is laid out along "along" (low notes first) with keys "across" deep.
  QPoint ToLogical(const QPoint& p) const;
  // For Vertical the roles of width and height swap, so the layout helpers never branch on
  // orientation themselves.
  int LogicalLength() const { return orientation_ == Horizontal ? width() : height(); }
  int LogicalDepth() const { return orientation_ == Horizontal ? height() : width(); }
  int WhiteNote(int whiteIndex) const;
  bool HasBlackAfter(int whiteIndex) const;
  int BlackLeft(int whiteIndex) const;
  Hit HitLogical(int along, int across) const;
  QColor KeyColour(int note, const QBrush& normal) const;
  void NoteOn(int note, int velocity);
  void NoteOff();

  int noteWidth_ = 10;
  TOrientation orientation_ = Horizontal;
  int baseOctave_ = 3;
  bool velocityMode_ = true;
  int middleNote_ = 48;
  QBrush blackBrush_{Qt::black};
  QBrush whiteBrush_{Qt::white};
  QPen pen_{Qt::black};
  // One bit for each note 0..127; Sounding reads it.
  std::bitset<128> sounding_;
  int lastNote_ = -1;
  Qt::MouseButton pressedButton_ = Qt::NoButton;
  bool held_ = false;
};
