/*
 * Implements lane editing: UpdateLane writes a lane value (lanes from LanePan up to but excluding
 * LaneNote) into the edited pattern for one step or the whole row across the edited and selected
 * channels. ApplyKeyboardPoint does the same for step switches and notes. The remaining functions
 * turn lane values and graph or keyboard coordinates into text, pixel positions, notes and preview
 * sound. Step data is read and written only through the song's GetLane, SetLane, GetStep and
 * SetStep. The channel walks run from the last channel down to the first, so returned channel
 * lists are descending, apart from the graph editor's own channel, which comes first.
 */
#include "frontend/StepLaneEdit.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "frontend/StepRowGeometry.h"

namespace {
int LaneMax(TLane lane) { return kLaneTable[static_cast<size_t>(lane)].maxValue; }

// Rounds toward negative infinity where / truncates: FloorDiv(-1, 56) is -1 rather than 0, and
// FloorMod(-1, 56) is 55, so points below the box fall into lower octaves.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

// A channel is written when it is the edited one or is selected.
bool Writes(const TSong& song, int channel, int editedChannel) {
  return channel == editedChannel || song.Channel(channel).selected;
}
}  // namespace

TLaneUpdate UpdateLane(TSong& song, const TLaneTarget& target, int newValue, TLaneSender sender) {
  TLaneUpdate result;
  // An out-of-range channel, step or lane returns an empty update whose lastStep -1 makes the step
  // span empty.
  if (target.channel < 0 || target.channel >= song.ChannelCount() || target.step < 0 ||
      target.step >= kStepsPerPattern || target.lane < LanePan || target.lane >= LaneNote)
    return result;
  const int pattern = song.EditedPattern();
  result.firstStep = target.wholeRow ? 0 : target.step;
  result.lastStep = target.wholeRow ? kStepsPerPattern - 1 : target.step;
  const int maxValue = LaneMax(target.lane);
  // The delta is measured on the edited channel's target step only: target at 40 and new value 50
  // give delta 10, and every written step of every written channel moves by 10, clamped to 0..max.
  const int delta = std::clamp(newValue, 0, maxValue) - song.GetLane(target.channel, pattern, target.lane, target.step);

  auto shift = [&](int channel) {
    for (int s = result.lastStep; s >= result.firstStep; --s)
      song.SetLane(channel, pattern, target.lane, s,
                   std::clamp(song.GetLane(channel, pattern, target.lane, s) + delta, 0, maxValue));
    result.channels.push_back(channel);
  };
  if (sender == TLaneSender::Wheel) {
    for (int c = song.ChannelCount() - 1; c >= 0; --c)
      if (Writes(song, c, target.channel)) shift(c);
    return result;
  }
  // The graph editor's channel moves; the other selected channels take its values.
  shift(target.channel);
  for (int c = song.ChannelCount() - 1; c >= 0; --c) {
    if (c == target.channel || !song.Channel(c).selected) continue;
    // The copy runs after the edited channel has been shifted, so the others receive its new
    // values, not its old ones.
    for (int s = result.lastStep; s >= result.firstStep; --s)
      song.SetLane(c, pattern, target.lane, s, song.GetLane(target.channel, pattern, target.lane, s));
    result.channels.push_back(c);
  }
  return result;
}

std::string LaneReadout(int lane, int value) {
  switch (lane) {
    case LanePan: return "pan " + std::to_string(value);
    case LaneVolume: return "vol " + std::to_string(value);
    case LanePitch: {
      // value x 10 - 1200 cents, shown in semitones as the shortest decimal.
      const int cents = value * 10 - 1200;
      const int whole = std::abs(cents) / 100;
      int fraction = std::abs(cents) % 100;
      std::string text = (cents < 0 ? "-" : "") + std::to_string(whole);
      if (fraction != 0) {
        std::string digits = fraction < 10 ? "0" + std::to_string(fraction) : std::to_string(fraction);
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
      }
      return "pitch " + text;
    }
    case LaneMix: return "mix " + std::to_string(value);
    case LaneResonance: return "reso " + std::to_string(value);
    case LaneCutoff: return "cutoff " + std::to_string(value);
    default: return std::to_string(value);
  }
}

TWheelPlacement FloatingWheelPlace(int rowLeft, int rowTop, int cellsTop, int step, int laneRow) {
  // The lane row picks the wheel: row 1 adds kLowerWheelTop to the top.
  return {rowLeft + step * kStepCellWidth - 4, rowTop + cellsTop + laneRow * kLowerWheelTop - 4};
}

int GraphValueAt(int y, int maxValue) {
  // With max 127, y 0 gives 127, and y 76 gives 75 * 127 / 151 = 63; a negative y exceeds the max
  // and clamps to it.
  return std::clamp((kGraphHeight - y) * maxValue / kGraphHeight, 0, maxValue);
}

int GraphBarTop(int value, int maxValue) {
  // A zero max puts the top at the bottom (151) without dividing; a value equal to the max gives
  // 151 - 152 = -1.
  return maxValue > 0 ? kGraphHeight - value * (kGraphHeight + 1) / maxValue : kGraphHeight;
}

std::vector<TGraphPoint> GraphLine(int anchorStep, int anchorY, int step, int y) {
  std::vector<TGraphPoint> points;
  if (step == anchorStep) {
    points.push_back({step, y});
    return points;
  }
  const int direction = step > anchorStep ? 1 : -1;
  for (int i = anchorStep + direction; i != step + direction; i += direction)
    points.push_back({i, y + (y - anchorY) * (i - step) / (step - anchorStep)});
  return points;
}

int KeyboardNoteAt(int x, int y, int boxHeight) {
  static constexpr std::array<int, 7> kWhite = {0, 2, 4, 5, 7, 9, 11};
  const int above = boxHeight - y;
  // Heights count up from the box bottom; each octave spans 56 pixels, and each of its seven white
  // keys spans 8.
  const int octave = FloorDiv(above, kOctaveHeight);
  const int c = FloorMod(above, kOctaveHeight);
  int note = kWhite[static_cast<size_t>(std::min(c / 8, 6))];
  // Black keys fill the left 9 pixels of the column.
  if (FloorMod(x, kStepCellWidth) <= 8 && c > 4 && c < 53 && (c + 3) % 8 <= 5) {
    // The black bands lie 3 pixels either side of a white boundary: c 5..10 gives C# (1), 13..18
    // gives D# (3), 21..28 keep the white key, 29..34 give F# (6), 37..42 give G# (8), and 45..50
    // give A# (10).
    const int f = (c + 3) / 8 * 2;
    if (c <= 20)
      note = f - 1;
    else if (c > 28)
      note = f - 2;
  }
  // The octave counts up from the box bottom without limit, so the note is clamped into 0..127.
  return std::clamp(note + 12 * octave, 0, 127);
}

TNoteMark NoteMarkOf(int note, int boxHeight) {
  static constexpr std::array<int, 12> kOffset = {0, 4, 8, 12, 16, 24, 28, 32, 36, 40, 44, 48};
  static constexpr std::array<int, 12> kKind = {2, 3, 1, 3, 0, 2, 3, 1, 3, 1, 3, 0};
  const auto index = static_cast<size_t>(note % 12);
  // Marks stack upward from the box bottom by octave plus the note's offset, 8 pixels higher: note
  // 60 in the 584 box has top 584 - 5 * 56 - 0 - 8 = 296.
  return {boxHeight - note / 12 * kOctaveHeight - kOffset[index] - 8, kKind[index]};
}

TKeyboardEdit ApplyKeyboardPoint(TSong& song, const TKeyboardPoint& point) {
  TKeyboardEdit result;
  if (point.channel < 0 || point.channel >= song.ChannelCount() || point.step < 0 || point.step >= kStepsPerPattern)
    return result;
  const int pattern = song.EditedPattern();
  for (int c = song.ChannelCount() - 1; c >= 0; --c) {
    if (!Writes(song, c, point.channel)) continue;
    TChannel& channel = song.Channel(c);
    // The right button writes the channel's middle note, so a right drag resets notes while it
    // switches steps off.
    const int note = std::clamp(point.rightButton ? channel.middleNote : point.note, 0, 127);
    bool changed = false;
    if (!point.wholeRow) {
      const int want = point.rightButton ? 0 : 1;
      // Only an actual change of the step marks the channel as changed; switchedOn is set only
      // when the editor's own channel turns on.
      if (song.GetStep(c, pattern, point.step) != want) {
        song.SetStep(c, pattern, point.step, want);
        changed = true;
        if (c == point.channel && want == 1) result.switchedOn = true;
      }
    }
    const int old = song.GetLane(c, pattern, LaneNote, point.step);
    if (old != note) {
      song.SetLane(c, pattern, LaneNote, point.step, note);
      changed = true;
      // With wholeRow the step switch is skipped and the row transposes: old 60 and new 64 add 4
      // to every other step, clamped to 0..kMaxTransposedNote, while the pressed step holds the
      // note clamped to 0..127.
      if (point.wholeRow) {
        const int delta = note - old;
        for (int s = 0; s < kStepsPerPattern; ++s)
          if (s != point.step)
            song.SetLane(c, pattern, LaneNote, s,
                         std::clamp(song.GetLane(c, pattern, LaneNote, s) + delta, 0, kMaxTransposedNote));
      }
    }
    if (changed) result.channels.push_back(c);
  }
  return result;
}

TNotePreview KeyboardPreviewOf(const TChannel& channel, int pattern, int step, int note) {
  const int stepVolume = channel.Lane(pattern, LaneVolume, std::clamp(step, 0, kStepsPerPattern - 1));
  // Channel volume times step volume is capped at 12700 and scaled so that 12700 maps to 65536:
  // volume 64 at step volume 100 gives 6400 * 65536 / 12700 = 33026. The step is clamped first, so
  // an out-of-range step reads a valid cell.
  const int64_t product = std::min<int64_t>(12700, static_cast<int64_t>(channel.volume) * stepVolume);
  return {static_cast<int32_t>(product * 65536 / 12700), (note - channel.middleNote) * 100, channel.pan};
}
