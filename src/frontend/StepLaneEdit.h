#pragma once
// Editing the per-step lanes of the edited pattern from the floating step wheel, the graph
// editor and the keyboard editor. Every lane value goes through UpdateLane, which writes
// the edited channel, every other selected channel and, with the line cursor (Ctrl held),
// all sixteen steps. Lane bytes are single relaxed atomic stores (TSong::SetLane), so the
// mixer sees each byte old or new at its next pass; every write marks the loop modified.
#include <string>
#include <vector>

#include "frontend/LabelTexts.h"
#include "model/SongModel.h"

// Who produced the value: the floating wheel moves every written channel by the same
// delta; the graph editor moves its own channel and the others copy its values.
enum class TLaneSender { Wheel, GraphEditor };

struct TLaneTarget {
  int channel = 0;  // the edited row's channel
  int step = 0;     // the edited step, 0..15
  TLane lane = LanePan;
  bool wholeRow = false;  // the line cursor: all sixteen steps
};

struct TLaneUpdate {
  std::vector<int> channels;  // the channels written, in the order written
  int firstStep = 0;
  int lastStep = -1;  // firstStep..lastStep were written (empty when lastStep < firstStep)
};

TLaneUpdate UpdateLane(TSong& song, const TLaneTarget& target, int newValue, TLaneSender sender);

// The hint bar read-out of a lane value: "pan 64", "vol 100", "pitch -1.5", "mix 0",
// and "reso"/"cutoff" for the graph editor's own lanes.
std::string LaneReadout(int lane, int value);

// Where the floating wheel sits over a small wheel: 4 pixels left of and above its cell's
// corner (the small wheel itself is 1 pixel into the cell).
struct TWheelPlacement {
  int left = 0;
  int top = 0;
};
TWheelPlacement FloatingWheelPlace(int rowLeft, int rowTop, int cellsTop, int step, int laneRow);

// ---------------------------------------------------------------- graph editor
constexpr int kGraphHeight = 151;
constexpr int kGraphLaneCount = 6;  // pan, volume, pitch, mix, resonance, cutoff

// The value a point at y draws: y 0 is the lane maximum, y 151 and below 0.
int GraphValueAt(int y, int maxValue);
// The bar of a value: its top y (151 - value x 152 div max).
int GraphBarTop(int value, int maxValue);

// A right-button line from the anchor to the pointer: the points of every column strictly
// after the anchor's up to the pointer's column, in either direction. Within the anchor's
// column only the pointer itself.
struct TGraphPoint {
  int step = 0;
  int y = 0;
};
std::vector<TGraphPoint> GraphLine(int anchorStep, int anchorY, int step, int y);

// ---------------------------------------------------------------- keyboard editor
constexpr int kOctaveHeight = 56;
constexpr int kKeyboardOctaves = 11;
constexpr int kKeyboardBoxHeight = 584;
constexpr int kMaxTransposedNote = 123;

// The note under a point of a step keyboard (y within a box of boxHeight pixels).
int KeyboardNoteAt(int x, int y, int boxHeight);
// The note mark of a note: its top in the box and its kind (picture index 0..3).
struct TNoteMark {
  int top = 0;
  int kind = 0;
};
TNoteMark NoteMarkOf(int note, int boxHeight);
// "C4", "F#2": the note name as the hint bar shows it.

// One point of a keyboard drag in column `step`. For the editor's channel and every other
// selected channel (last to first): with the left button the note under the pointer, with
// the right button the channel's middle note; steps switch on (left) or off (right) unless
// wholeRow (the line cursor) is set, in which case the row is transposed instead: every
// other step moves by the same difference, clamped to 0..123.
struct TKeyboardPoint {
  int channel = 0;  // the editor's channel
  int step = 0;
  int note = 0;
  bool rightButton = false;
  bool wholeRow = false;
};
struct TKeyboardEdit {
  std::vector<int> channels;  // channels whose row changed
  bool switchedOn = false;    // the editor's channel's step went on (the caller may preview it)
};
TKeyboardEdit ApplyKeyboardPoint(TSong& song, const TKeyboardPoint& point);

// The sound a keyboard point previews on one channel while playback is stopped: the
// channel's sample at the step's volume (65536 is unity) and pan, pitched by the note's
// distance from the channel's middle note.
struct TNotePreview {
  int32_t volume = 0;
  int cents = 0;
  int pan = 64;
};
TNotePreview KeyboardPreviewOf(const TChannel& channel, int pattern, int step, int note);
