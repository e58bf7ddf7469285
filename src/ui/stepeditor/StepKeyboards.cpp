/*
 * Draws, for each step, a stack of octave keyboards from the bottom up and a mark at the step's
 * note, and edits notes with the mouse. Pictures come from the style's keyb and keybKeys lists,
 * with drawn keys when a list is empty. The widget is taller than its parent and slides within it:
 * ScrollBy clamps its y, and while captured with the pointer above or below the parent, a 50 ms
 * timer drives ScrollTick. Point always shows the note name as a hint but only writes while
 * captured; Preview sounds the new note unless the sequencer's start button is down.
 */
#include "ui/stepeditor/StepKeyboards.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/controls/ImageList.h"

#include "dsp/Mixer.h"
#include "engine/Engine.h"
#include "ui/skin/Style.h"

TStepKeyboards::TStepKeyboards(TEngine& engine, const TStyle& style, QWidget* parent)
    : QWidget(parent), engine_(engine), song_(engine.Song()), style_(style) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // the note under the pointer shows even without a button
  scrollTimer_.setInterval(50);
  connect(&scrollTimer_, &QTimer::timeout, this, &TStepKeyboards::ScrollTick);
}

void TStepKeyboards::ScrollBy(int dy) {
  const int viewHeight = parentWidget() ? parentWidget()->height() : height();
  // Keeps y between min(0, viewHeight - height) and 0. A view of 168 and a box of 400 allow y in
  // -232..0; a box no taller than its view stays at 0.
  move(x(), std::clamp(y() + dy, std::min(0, viewHeight - height()), 0));
}

void TStepKeyboards::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (channel_ < 0 || channel_ >= song_.ChannelCount()) return;
  const int pattern = song_.EditedPattern();
  // Bit s of the mask says whether step s is on.
  const uint16_t mask = song_.Channel(channel_).StepMask(pattern);
  const TImageList& octave = style_.keyb;
  for (int s = 0; s < kStepsPerPattern; ++s) {
    const bool on = (mask >> s) & 1;
    const int x = 16 * s;
    for (int o = 0; o < kKeyboardOctaves; ++o) {
      // Octave 0 sits at the bottom: its top is height - kOctaveHeight, and each next octave is
      // one octave height higher.
      const int top = height() - (o + 1) * kOctaveHeight;
      if (!octave.Empty()) {
        octave.Draw(p, x, top, on ? 1 : 0);
        continue;
      }
      // No pictures: seven white keys of 8 pixels, black keys in the left 9 pixels.
      p.fillRect(x, top, 15, kOctaveHeight, on ? QColor(236, 236, 200) : QColor(200, 200, 200));
      for (int w = 0; w < 7; ++w) p.fillRect(x, top + w * 8, 15, 1, QColor(90, 90, 90));
      for (int n : {1, 3, 6, 8, 10}) {
        const TNoteMark mark = NoteMarkOf(n, kOctaveHeight);
        p.fillRect(x, top + mark.top + 2, 9, 5, QColor(30, 30, 30));
      }
    }
    const int note = song_.GetLane(channel_, pattern, LaneNote, s);
    const TNoteMark mark = NoteMarkOf(note, height());
    if (!style_.keybKeys.Empty())
      style_.keybKeys.Draw(p, x, mark.top, 4 * (on ? 1 : 0) + mark.kind);
    else
      p.fillRect(x + 2, mark.top + 2, 10, 4, on ? QColor(230, 60, 40) : QColor(120, 120, 160));
  }
}

void TStepKeyboards::Point(QPoint at, Qt::MouseButtons held, bool wholeRow) {
  // With mouse tracking this runs without a button too, so the hint follows the pointer.
  const int note = KeyboardNoteAt(at.x(), at.y(), height());
  emit HintText(QString::fromStdString(NoteName(note)));
  if (!captured_) return;
  // Past the view's top or bottom the box scrolls until the pointer comes back.
  const int inView = at.y() + y();
  const int viewHeight = parentWidget() ? parentWidget()->height() : height();
  // The pointer's y in the parent's coordinates picks the direction: 1 above the view, -1 below
  // it, 0 inside.
  scrollDirection_ = inView < 0 ? 1 : (inView > viewHeight ? -1 : 0);
  if (scrollDirection_ != 0 && !scrollTimer_.isActive()) scrollTimer_.start();
  if (scrollDirection_ == 0) scrollTimer_.stop();

  // Negative x is dropped before dividing, since -5 / 16 would truncate to step 0.
  if (at.x() < 0) return;
  const int step = at.x() / 16;
  if (step >= kStepsPerPattern) return;
  // Both buttons held counts as a left edit.
  const bool right = held.testFlag(Qt::RightButton) && !held.testFlag(Qt::LeftButton);
  if (!right && !held.testFlag(Qt::LeftButton)) return;
  ApplyKeyboardPoint(song_, {channel_, step, note, right, wholeRow});
  // Previews only single-step left edits, and only when the note or step changes, so moving within
  // one key does not retrigger. The press resets lastNote_ to -1, so its first point always
  // sounds.
  if (!wholeRow && !right && (note != lastNote_ || step != lastStep_)) Preview(step, note);
  lastNote_ = note;
  lastStep_ = step;
  update();
}

void TStepKeyboards::Preview(int step, int note) {
  if (engine_.Sequencer().StartButtonDown()) return;  // no previews over the playing loop
  const int pattern = song_.EditedPattern();
  for (int c = song_.ChannelCount() - 1; c >= 0; --c) {
    const TChannel& channel = song_.Channel(c);
    // Sounds the edited channel and every selected channel, and skips channels without a sample.
    if ((c != channel_ && !channel.selected) || channel.sample.Empty()) continue;
    const TNotePreview preview = KeyboardPreviewOf(channel, pattern, step, note);
    // The play length is scaled by the preview's pitch in cents.
    engine_.Mixer().StartPreviewVoice(channel.sample, preview.volume, 1.0, 0.0,
                                      PitchedLength(channel.sample.playLength, preview.cents), -1, -1, preview.pan);
  }
}

void TStepKeyboards::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  captured_ = true;
  lastNote_ = -1;
  Point(e->position().toPoint(), e->buttons(), e->modifiers().testFlag(Qt::ControlModifier));
}

void TStepKeyboards::mouseMoveEvent(QMouseEvent* e) {
  Point(e->position().toPoint(), e->buttons(), e->modifiers().testFlag(Qt::ControlModifier));
}

void TStepKeyboards::mouseReleaseEvent(QMouseEvent* e) {
  // While the other button is still held, the capture and the scrolling go on.
  if (e->buttons() & (Qt::LeftButton | Qt::RightButton)) return;
  captured_ = false;
  scrollTimer_.stop();
  lastNote_ = -1;
}

// Stops scrolling, so a hidden box does not keep moving.
void TStepKeyboards::hideEvent(QHideEvent*) { scrollTimer_.stop(); }
