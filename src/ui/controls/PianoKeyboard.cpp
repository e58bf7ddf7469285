/*
 * A piano keyboard covering MIDI notes from its base octave up to 127, laid out in logical
 * coordinates. "Along" runs across the keys and "across" runs down their length. The vertical
 * layout is the horizontal one rotated, and ToLogical undoes that rotation for mouse points. A
 * press or drag maps a point to a note and velocity. NoteOff and NoteOn keep one mouse note
 * sounding at a time and signal each change. The sounding set colours the keys as they are
 * painted.
 */
#include "ui/controls/PianoKeyboard.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/controls/UiHelpers.h"

namespace {
// Semitone offsets of C D E F G A B within an octave.
constexpr int kWhiteSteps[7] = {0, 2, 4, 5, 7, 9, 11};
// Black keys follow C, D, F, G and A, nudged off the boundary to look like a real keyboard.
constexpr int kBlackShift[7] = {-1, 1, 0, -1, 0, 1, 0};
// E and B have no black key after them.
constexpr bool kBlackAfter[7] = {true, true, false, true, true, true, false};
}  // namespace

TPianoKeyboard::TPianoKeyboard(QWidget* parent) : QWidget(parent) { resize(200, 50); }

void TPianoKeyboard::SetNoteWidth(int w) {
  // The minimum width of 2 keeps the divisions in the hit test meaningful.
  noteWidth_ = std::max(w, 2);
  update();
}

void TPianoKeyboard::SetOrientation(TOrientation o) {
  orientation_ = o;
  update();
}

void TPianoKeyboard::SetBaseOctave(int octave) {
  baseOctave_ = std::clamp(octave, 0, 10);
  update();
}

void TPianoKeyboard::SetMiddleNote(int note) {
  middleNote_ = note;
  update();
}

int TPianoKeyboard::BlackKeyWidth() const {
  const int w = noteWidth_ * 3 / 5;
  // The width is forced odd so the key centres on a boundary: note width 10 gives 6, which becomes
  // 7.
  return w % 2 == 0 ? w + 1 : w;
}

int TPianoKeyboard::BlackKeyLength() const { return LogicalDepth() * 3 / 5; }

int TPianoKeyboard::WhiteNote(int whiteIndex) const {
  // With base octave 4, white index 9 is in octave 5 at step E: 5 * 12 + 4 = 64.
  return (baseOctave_ + whiteIndex / 7) * 12 + kWhiteSteps[whiteIndex % 7];
}

bool TPianoKeyboard::HasBlackAfter(int whiteIndex) const { return whiteIndex >= 0 && kBlackAfter[whiteIndex % 7]; }

int TPianoKeyboard::BlackLeft(int whiteIndex) const {
  // The key is centred on the boundary after white key j, then nudged. With width 12 and j = 0: 12
  // - 3 - 1 = 8.
  return (whiteIndex + 1) * noteWidth_ - BlackKeyWidth() / 2 + kBlackShift[whiteIndex % 7];
}

QPoint TPianoKeyboard::ToLogical(const QPoint& p) const {
  if (orientation_ == Horizontal) return p;
  // This inverts the paint rotation: the bottom row is along 0.
  return QPoint(height() - 1 - p.y(), p.x());
}

TPianoKeyboard::Hit TPianoKeyboard::HitLogical(int along, int across) const {
  Hit hit;
  if (along < 0) return hit;
  const int white = along / noteWidth_;
  int note = -1;
  int keyLength = LogicalDepth();
  if (across < BlackKeyLength()) {
    // A black key straddles a boundary, so it may belong to this white key or to the one before.
    for (int j : {white, white - 1}) {
      if (!HasBlackAfter(j)) continue;
      const int left = BlackLeft(j);
      if (along >= left && along < left + BlackKeyWidth()) {
        note = WhiteNote(j) + 1;
        keyLength = BlackKeyLength();
        break;
      }
    }
  }
  if (note < 0) note = WhiteNote(white);
  // Points past note 127 return the default Hit.
  if (note > 127) return hit;
  hit.note = note;
  // Velocity grows with depth into the key: across 30 on a 50-pixel key gives 30 * 127 / 50 = 76.
  // Without velocity mode it is always 127.
  hit.velocity = velocityMode_ && keyLength > 0 ? std::min(127, std::max(across, 0) * 127 / keyLength) : 127;
  return hit;
}

TPianoKeyboard::Hit TPianoKeyboard::HitTest(const QPoint& p) const {
  const QPoint l = ToLogical(p);
  return HitLogical(l.x(), l.y());
}

QColor TPianoKeyboard::KeyColour(int note, const QBrush& normal) const {
  if (Sounding(note)) return ToQColor(kPlayingColour);
  if (note == middleNote_) return ToQColor(kMiddleColour);
  return normal.color();
}

void TPianoKeyboard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (orientation_ == Vertical) {
    // Logical column "along" lands on row height - 1 - along.
    p.translate(0, height());
    p.rotate(-90);
  }
  const int length = LogicalLength();
  const int depth = LogicalDepth();
  // Rounding up draws a partly visible last white key.
  const int whites = (length + noteWidth_ - 1) / noteWidth_;
  for (int j = 0; j < whites; ++j) {
    const int note = WhiteNote(j);
    if (note > 127) break;
    const QRect key(j * noteWidth_, 0, noteWidth_, depth);
    p.fillRect(key, KeyColour(note, whiteBrush_));
    p.fillRect(key.left(), 0, 1, depth, pen_.color());
  }
  p.fillRect(0, depth - 1, length, 1, pen_.color());
  // Black keys are painted after all the whites so they cover them.
  for (int j = 0; j < whites; ++j) {
    const int note = WhiteNote(j) + 1;
    if (!HasBlackAfter(j) || note > 127) continue;
    const QRect key(BlackLeft(j), 0, BlackKeyWidth(), BlackKeyLength());
    p.fillRect(key, pen_.color());
    // A one-pixel outline is left on the sides and bottom.
    p.fillRect(key.adjusted(1, 0, -1, -1), KeyColour(note, blackBrush_));
  }
}

void TPianoKeyboard::NoteOn(int note, int velocity) {
  if (note < 0) return;
  // Only the last note is tracked, so NoteOff releases just that one.
  lastNote_ = note;
  sounding_.set(static_cast<size_t>(note));
  update();
  emit OnNoteOn(note, velocity);
}

void TPianoKeyboard::NoteOff() {
  if (lastNote_ < 0) return;
  const int note = lastNote_;
  lastNote_ = -1;
  sounding_.reset(static_cast<size_t>(note));
  update();
  emit OnNoteOff(note, 0);
}

void TPianoKeyboard::mousePressEvent(QMouseEvent* e) {
  // Any note still held is released first.
  NoteOff();
  held_ = true;
  pressedButton_ = e->button();
  const Hit hit = HitTest(e->position().toPoint());
  NoteOn(hit.note, hit.velocity);
}

void TPianoKeyboard::mouseMoveEvent(QMouseEvent* e) {
  if (!held_ || !(e->buttons() & Qt::LeftButton)) return;
  const QPoint l = ToLogical(e->position().toPoint());
  // Points off the keys leave the current note sounding. Up to kDragRoomBelow pixels past the key
  // ends still count, where velocity caps at 127.
  if (l.x() < 0 || l.x() >= LogicalLength() || l.y() < 0 || l.y() >= LogicalDepth() + kDragRoomBelow) return;
  const Hit hit = HitLogical(l.x(), l.y());
  // Staying on the same key does not retrigger it.
  if (hit.note == lastNote_) return;
  NoteOff();
  NoteOn(hit.note, hit.velocity);
}

void TPianoKeyboard::mouseReleaseEvent(QMouseEvent*) {
  held_ = false;
  NoteOff();
}
